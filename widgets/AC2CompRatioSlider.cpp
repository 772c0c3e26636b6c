/*
 * Maps between 38 evenly spaced track positions and unevenly spaced ratio values. A touch becomes
 * a detent index and then a table value for the unit; a value from the unit becomes an index and
 * then a knob position.
 */
#include "widgets/AC2CompRatioSlider.h"

#include "widgets/UnitValue.h"

#include "framework/CCSprite.h"

USING_NS_CC;

namespace {

// Computed in double and narrowed once: 1.0 gives 0, 2.0 about 1.0101 and 100.0 gives 100.
constexpr float valueOfRatio(double ratio)
{
    return static_cast<float>((ratio - 1.0) / 99.0 * 100.0);
}

// Must stay ascending, since detentForValue takes the first match.
constexpr std::array<float, AC2CompRatioSlider::kDetents> kRatioTable = {
    valueOfRatio(1.0),  valueOfRatio(1.1),  valueOfRatio(1.2),  valueOfRatio(1.3),  valueOfRatio(1.4),
    valueOfRatio(1.5),  valueOfRatio(1.6),  valueOfRatio(1.7),  valueOfRatio(1.8),  valueOfRatio(1.9),
    valueOfRatio(2.0),  valueOfRatio(2.2),  valueOfRatio(2.4),  valueOfRatio(2.6),  valueOfRatio(2.8),
    valueOfRatio(3.0),  valueOfRatio(3.2),  valueOfRatio(3.4),  valueOfRatio(3.6),  valueOfRatio(3.8),
    valueOfRatio(4.0),  valueOfRatio(5.0),  valueOfRatio(6.0),  valueOfRatio(7.0),  valueOfRatio(8.0),
    valueOfRatio(9.0),  valueOfRatio(10.0), valueOfRatio(11.0), valueOfRatio(12.0), valueOfRatio(13.0),
    valueOfRatio(14.0), valueOfRatio(15.0), valueOfRatio(20.0), valueOfRatio(25.0), valueOfRatio(30.0),
    valueOfRatio(35.0), valueOfRatio(40.0), valueOfRatio(100.0),
};

// Lets a value a rounding error above its entry still match it instead of the next one.
constexpr float kTolerance = 0.0001f;

} // namespace

AC2CompRatioSlider* AC2CompRatioSlider::create(const char* backgroundFile, const char* progressFile,
                                               const char* thumbFile, const char* selectedThumbFile,
                                               Crossroads::ControllerManager* manager,
                                               const Crossroads::NetPath& path, float minimum, float maximum)
{
    return createSlider(new AC2CompRatioSlider(), backgroundFile, progressFile, thumbFile, selectedThumbFile, manager,
                        path, minimum, maximum);
}

const std::array<float, AC2CompRatioSlider::kDetents>& AC2CompRatioSlider::ratioTable()
{
    return kRatioTable;
}

// Values between two entries go up: 1.05, just over the entry for 2.0:1, gives detent 11 (2.2:1).
// NaN matches nothing and gives kDetents.
int AC2CompRatioSlider::detentForValue(float value)
{
    for (int i = 0; i < kDetents; ++i)
        if (kRatioTable[static_cast<std::size_t>(i)] + kTolerance >= value)
            return i;
    return kDetents;
}

void AC2CompRatioSlider::setValue(const float& value)
{
    const int detent = detentForValue(value);
    // Named through KX9Slider because AC2Slider::setValue(float) would send the value back to the
    // unit. Detent 20 (4.0:1) gives 20 / 37 * 100, about 54.05.
    KX9Slider::setValue(static_cast<float>(detent) / static_cast<float>(kDetents - 1) * 100.f);
}

int AC2CompRatioSlider::detentAt(float x) const
{
    const float width = backgroundWidth();
    // A track without width counts as its left end, which avoids dividing by zero.
    const float fraction = width > 0.f ? x / width : 0.f;
    return UnitValue::toInt(fraction * static_cast<float>(kDetents - 1) + 0.5f, 0, kDetents - 1).value_or(0);
}

void AC2CompRatioSlider::sendDetentAt(float x)
{
    // The slider's own send (AC2Slider::setValue(float)).
    sendValue(kRatioTable[static_cast<std::size_t>(detentAt(x))]);
}

void AC2CompRatioSlider::sliderBegan(CCPoint location)
{
    setSelected(true);
    tintThumb(true);
    sendDetentAt(location.x);
}

void AC2CompRatioSlider::sliderMoved(CCPoint location)
{
    sendDetentAt(location.x);
}

void AC2CompRatioSlider::sliderEnded(CCPoint)
{
    // The lift point is ignored: the knob's own place is sent. The selected state must be read
    // before it is cleared below.
    if (isSelected() && getThumbSprite() != nullptr)
        sendDetentAt(getThumbSprite()->getPositionX());
    tintThumb(false);
    setSelected(false);
}
