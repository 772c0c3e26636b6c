#pragma once

// The measurement positions of the automatic equalisation, display only:
// two loudspeakers, a triangle with up to four numbered microphone
// positions, and either the measurement microphone at the first position or
// a circle around the current one. It follows the unit's number of
// measurements ("2 (Good)", "3 (Better)", "4 (Best)") and current microphone
// position ("One" to "Four") under Node\Wizard, unless made with forcePos1,
// which shows the microphone at the first position and binds nothing.
//
// Shown labels are white for the current position and grey otherwise. With
// a known number of measurements the circle stands at the current position
// (where it last stood while the position is unknown) and the microphone is
// hidden; without one the circle is hidden and the microphone shows only at
// position one. Other texts count as unknown (-1).
//
// Threads: main thread only; the unit's values arrive inside
// ControllerManager::poll and redraw the map at once.

#include "widgets/AC2GuiSVString.h"

#include "framework/CCNode.h"

#include <memory>
#include <string>
#include <vector>

class MicMap : public cocos2d::CCNode {
public:
    // The parts, in the order of parts().
    enum Part {
        kLeftSpeaker,
        kRightSpeaker,
        kTriangle,
        kMicrophone,
        kCircle,
        kLabelOne,
        kLabelTwo,
        kLabelThree,
        kLabelFour,
        kPartCount
    };

    static MicMap* create(bool forcePos1);
    // Releases the two bound values (unbinding them).
    ~MicMap() override;

    // Shows the state of the two fields.
    void refresh();
    void onMeasurementCount(const std::string& text);
    void onMicPosition(const std::string& text);

    // 2 to 4, or -1.
    int measurementCount() const { return measurementCount_; }
    // 0 to 3 for "One" to "Four", or -1.
    int micPosition() const { return micPosition_; }
    // Never null (a missing image gives an empty node in its place).
    cocos2d::CCNode* part(Part part) const { return parts_[static_cast<std::size_t>(part)]; }
    const AC2GuiSVString* measurementCountControl() const { return measurementCountControl_.get(); }
    const AC2GuiSVString* micPositionControl() const { return micPositionControl_.get(); }

private:
    bool initMap(bool forcePos1);
    void makeParts();

    std::unique_ptr<AC2GuiSVString> measurementCountControl_;
    int measurementCount_ = -1;
    std::unique_ptr<AC2GuiSVString> micPositionControl_;
    int micPosition_ = -1;
    std::vector<cocos2d::CCNode*> parts_; // children
};
