#include "graphs/FilterSet.h"

#include "graphs/BiquadDesign.h"
#include "graphs/BiquadMagnitude.h"

FilterShape FilterSet::shapeFor(int designMode, int bandType)
{
    if (designMode == 3) {
        return FilterShape::PeakingHWL;
    }
    if (designMode < 0 || designMode > 2 || bandType < 0 || bandType > 2) {
        return FilterShape::Flat;
    }
    static constexpr FilterShape kShapes[3][3] = {
        {FilterShape::PeakingTorva, FilterShape::LowShelfVemrix, FilterShape::HighShelfVemrix},
        {FilterShape::PeakingVemrix, FilterShape::LowShelfVemrix, FilterShape::HighShelfVemrix},
        {FilterShape::PeakingBrenvo, FilterShape::LowShelfBrenvo, FilterShape::HighShelfBrenvo},
    };
    return kShapes[designMode][bandType];
}

FilterSet::Design FilterSet::designOf(int bandIndex) const
{
    const FilterBand& band = bands.at(static_cast<std::size_t>(bandIndex));
    const float width = static_cast<float>(band.type == 0 ? band.q : band.slope);
    const float gain = width == 0.0f ? 0.0f : static_cast<float>(band.gain);
    return {static_cast<float>(band.frequency), gain, width, shapeFor(designMode, band.type)};
}

void FilterSet::computeCoefficients(int bandIndex)
{
    const Design design = designOf(bandIndex);
    designBiquad(design.frequency, design.gain, design.width, kSampleRate, design.shape, coefficients);
}

float FilterSet::magnitudeDb(float frequency) const
{
    return biquadMagnitudeDb(coefficients, frequency, kSamplePeriod);
}
