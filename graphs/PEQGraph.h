#pragma once

// The graph of the room EQ and of the three output parametric equalisers.
// It mirrors the eight bands of one parametric EQ object of the unit and
// draws each band's designed response as a coloured fill with a handle at
// (frequency, gain), the summed EQ curve and, when the unit reports them, the
// measured room response, the response corrected by the EQ and the target of
// the automatic equalisation. Dragging a handle sends the band's frequency
// and gain; the band moves when the unit reports them back.
//
// The panel loader makes it with the screen's object name ("RoomEQ",
// "High Outputs PEQ", "Mid Outputs PEQ" or "Low Outputs PEQ"); the graph
// binds itself in init. The curves are computed in draw() only when a band
// parameter, a measured text or the graph's geometry changed.
//
// Threads: main thread only.

#include "graphs/CachedTexture.h"
#include "graphs/FilterSet.h"
#include "graphs/KX9Graph.h"

#include "widgets/AC2GuiSVString.h"
#include "widgets/AC2GuiSVUnits.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace cocos2d {
class CCSprite;
}

class PEQGraph : public KX9Graph {
public:
    static constexpr int kBands = 8;
    static constexpr int kRows = 201;    // display frequencies
    static constexpr int kColumns = 11;  // bands 0..7, EQ sum, measured, corrected
    static constexpr int kLevels = 672;  // numbers of a Response or Target text
    static constexpr float kClip = 20.0f;

    static PEQGraph* create(const std::string& objectName);

    explicit PEQGraph(const std::string& objectName);
    ~PEQGraph() override;

    bool init() override;
    void draw() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

    // The unit's measured response and target: levels at the measurement
    // frequencies, separated by single blanks; the target adds its low and
    // high frequency limits. An empty text hides the curve.
    void onResponseString(const std::string& text);
    void onTargetString(const std::string& text);

    // The design mode of the object: 1 for the room EQ; for an output PEQ its
    // PEQ type (1, 2, 3 give 0, 1, 2; above 3 the mode stays). Throws
    // AC2Exception "Unknown PEQ config type while drawing PEQ graph" for an
    // output without PEQ (type 0) or another object name.
    int designMode() const;

    // (frequency, gain) of a band in pixels.
    cocos2d::CCPoint bandPoint(int band) const;
    cocos2d::CCSprite* bandButton(int band) const { return bandButtons_[static_cast<std::size_t>(band)]; }

    // The display rows: pixel column and frequency of row 0..200, and the
    // computed tables (dB): curve columns 0..7 the bands, 8 the EQ sum, 9 the
    // measured response, 10 the corrected response; target column 9 as
    // received, 10 clipped.
    float rowPixel(int row) const { return rowPixel_[static_cast<std::size_t>(row)]; }
    float rowFrequency(int row) const { return rowFrequency_[static_cast<std::size_t>(row)]; }
    float curve(int row, int column) const { return curves_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; }
    float targetCurve(int row, int column) const
    {
        return targetCurves_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }

    bool responseValid() const { return responseValid_; }
    bool targetValid() const { return targetValid_; }
    float targetLowLimit() const { return targetLowLimit_; }
    float targetHighLimit() const { return targetHighLimit_; }

    // The eight bands as the unit reported them (the bound values write here).
    FilterSet filters;

    // Written by the screens.
    int selectedBand = 0;
    bool showResponse = true;
    bool showTarget = true;
    bool showRoomResponse = true;

    int grabbedBand = -1;

private:
    using Table = std::array<std::array<float, kColumns>, kRows>;
    using Levels = std::array<float, kLevels>;

    void bindBands();
    // Rows from the current axis and size; true when they moved.
    bool updateRows();
    // The design mode, or -1 where designMode() throws.
    int designModeOrNone() const;
    // Recomputes the curves when a band, the mode or the rows changed; false
    // (nothing computed) when the object has no design mode.
    bool recomputeIfNeeded();
    // Interpolates levels onto the rows into column 9 of a table.
    void interpolate(const Levels& levels, Table& table) const;
    static bool parseLevels(const std::string& text, Levels& levels, float* lowLimit, float* highLimit);

    // Where a band's handle is shown (on the plot); false when it has no place.
    bool handlePoint(int band, cocos2d::CCPoint& out) const;
    void drawBandFill(int column, const cocos2d::ccColor3B& color, int band);
    void drawCurve(const Table& table, int column, const cocos2d::ccColor3B& color, float width) const;
    void drawTargetLimits() const;
    void hideButton(int band);

    std::vector<std::unique_ptr<AC2GuiSVUnits<double>>> frequencyValues_;
    std::vector<std::unique_ptr<AC2GuiSVUnits<double>>> gainValues_;
    std::vector<std::unique_ptr<AC2GuiSVUnits<double>>> qValues_;
    std::vector<std::unique_ptr<AC2GuiSVUnits<double>>> slopeValues_;
    std::vector<std::unique_ptr<AC2GuiSVUnits<int>>> typeValues_;
    std::unique_ptr<AC2GuiSVString> responseControl_;
    std::unique_ptr<AC2GuiSVString> targetControl_;

    std::array<cocos2d::CCSprite*, kBands> bandButtons_{};
    // Each band's button picture, plain [0] and selected [1].
    std::array<std::array<CachedTexture, 2>, kBands> buttonTextures_;

    std::array<float, kRows> rowPixel_{};
    std::array<float, kRows> rowFrequency_{};
    std::array<double, kRows> rowPhase_{};
    std::array<float, 6> rowsKey_{};
    bool rowsReady_ = false;

    Table curves_{};
    Table targetCurves_{};
    Levels responseLevels_{};
    Levels targetLevels_{};
    bool responseValid_ = false;
    bool targetValid_ = false;
    float targetLowLimit_ = 0.0f;
    float targetHighLimit_ = 0.0f;

    // The band parameters of the last computation (exactly, not a sum: a
    // preset that swaps two bands' values must redraw too).
    std::array<FilterBand, kBands> computedBands_{};
    int computedMode_ = -1;
    bool curvesStale_ = true;
    bool reportedDesignError_ = false;
};

// The 672 frequencies (Hz, ascending from 0) of the levels in a Response or Target text.
const std::array<float, PEQGraph::kLevels>& measurementFrequencies();

// Reads the next number of a text of numbers separated by single blanks:
// false at the end of the text; otherwise skips one blank, reads the number
// (0 for text that is none, and for a number too large or not a number),
// moves the cursor to the next blank or the end, and returns true.
bool parseNextFloat(const char*& cursor, float& out);
