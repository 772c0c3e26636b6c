#pragma once

#include <array>
#include <string>
#include <vector>

namespace kx9sim {

// One state variable (or attribute) of the simulated unit with its current
// value. The four forms the protocol carries (text, units, percent, raw) are
// all derived from one stored value, so they always agree.
class StateVariable {
public:
    enum class Kind { Float, Int, Enum, String };

    // Description, fixed once the data file is read.
    Kind kind = Kind::Float;
    double minimum = 0.0;
    double maximum = 100.0;
    double step = 1.0;       // units per bump step; enumerations move by whole entries
    std::string format;      // printf form of the text with one floating conversion, or "delay"
    bool enabled = true;
    std::vector<std::string> entries;  // enumeration entries

    std::string textForm() const;
    std::string unitsForm() const;
    std::string percentForm() const;
    std::string rawForm() const;
    std::string stepForm() const;

    // Each setter returns whether the value changed. A text that cannot be
    // read leaves the value as it was.
    bool setText(const std::string& text);
    bool setUnits(double units);
    bool setPercent(double percent);
    bool bump(double steps);

    double units() const { return units_; }

    // The representations a value is reported in.
    enum class Form { Text, Units, Percent, Raw };
    // A number the table cannot hold (nan, inf, -1e308, ...), reported in one
    // representation as it is written, until the value changes again.
    void setOddForm(Form form, const std::string& text) { oddForms_[static_cast<std::size_t>(form)] = text; }

    // A number in the protocol's floating form: fixed notation with at most six
    // decimals, trailing zeros and a bare point removed.
    static std::string numberText(double value);

    // Whether a text format holds exactly one floating conversion and nothing
    // else that printf would read an argument for.
    static bool validFormat(const std::string& format);

    // Reads the leading number of a text (blanks before it allowed).
    static bool readNumber(const std::string& text, double& value, std::size_t* used = nullptr);

private:
    double clamp(double units) const;
    std::string delayText() const;
    bool setDelayText(const std::string& text);

    double units_ = 0.0;  // numeric kinds; the entry index of an enumeration
    std::string text_;    // string kind
    // By Form; an empty one comes from the value.
    std::array<std::string, 4> oddForms_;
    const std::string& odd(Form form) const { return oddForms_[static_cast<std::size_t>(form)]; }
    bool anyOdd() const;
    void clearOdd() { oddForms_.fill(std::string()); }
};

} // namespace kx9sim
