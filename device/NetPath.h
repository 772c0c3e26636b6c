#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Crossroads {

// The address of a state variable or attribute of a unit:
//   \\node\virtualDevice\object[\object...]\SV\stateVariable
//   \\node\virtualDevice\object[\object...]\AT\attribute
// Components are views (offset, length) into one character buffer, so
// copying, comparing and hashing a path touch one array and one string.
class NetPath {
public:
    // One packed component record: kind in bits 0-7, offset in bits 8-23,
    // length in bits 24-31.
    class Component {
    public:
        enum Kind : std::uint8_t { Node = 0, VirtualDevice = 1, Object = 2, StateVariable = 3, Attribute = 4, Unset = 255 };
        static constexpr std::size_t kMaxOffset = 0xFFFF;
        static constexpr std::size_t kMaxLength = 0xFF;

        constexpr Component() = default;
        constexpr Component(Kind kind, std::uint32_t offset, std::uint32_t length)
            : word_((length << 24) | (offset << 8) | kind) {}

        constexpr Kind kind() const { return static_cast<Kind>(word_ & 0xFF); }
        constexpr std::uint32_t offset() const { return (word_ >> 8) & 0xFFFF; }
        constexpr std::uint32_t length() const { return word_ >> 24; }
        constexpr std::uint32_t word() const { return word_; }
        constexpr bool isSet() const { return kind() != Unset; }

    private:
        std::uint32_t word_ = Unset;
    };

    // Fixed slots; further objects and attributes follow from index 4 on.
    static constexpr std::size_t kNodeSlot = 0;
    static constexpr std::size_t kVirtualDeviceSlot = 1;
    static constexpr std::size_t kObjectSlot = 2;
    static constexpr std::size_t kStateVariableSlot = 3;
    static constexpr std::size_t kFixedSlots = 4;

    explicit NetPath(std::int32_t protocol = 0);
    NetPath(const NetPath&) = default;
    NetPath(NetPath&&) noexcept = default;
    NetPath& operator=(const NetPath&) = default;
    NetPath& operator=(NetPath&&) noexcept = default;
    virtual ~NetPath();

    // Builders. A component longer than 255 characters, or one whose text
    // would start beyond offset 65535 in the buffer, cannot be packed
    // and throws AC2Exception (the path stays unchanged).
    NetPath& setNode(std::string_view text);
    NetPath& setVirtualDevice(std::string_view text);
    NetPath& addObject(std::string_view text);
    NetPath& setStateVariable(std::string_view text);
    NetPath& addAttribute(std::string_view text);
    NetPath& withVirtualDevice(std::string_view text) { return setVirtualDevice(text); }
    NetPath& withObject(std::string_view text) { return addObject(text); }
    NetPath& withStateVariable(std::string_view text) { return setStateVariable(text); }
    NetPath& withAttribute(std::string_view text) { return addAttribute(text); }
    // Makes the node absent again (the handles' paths carry no node).
    NetPath& clearNode();

    // Readers append to the caller's string; absent or empty components add nothing.
    void getNode(std::string& out) const;
    void getVirtualDevice(std::string& out) const;
    void getStateVariable(std::string& out) const;
    void getAttribute(std::string& out) const;
    // Clears out, then the objects joined by "\".
    void getObjects(std::string& out) const;

    // Never throws. A text that does not start with two backslashes, or one
    // with a component that cannot be packed, leaves a path without components.
    void parse(std::string_view text, bool withNode);
    void toText(std::string& out, bool omitKeywords, bool withNode) const;
    std::string toString(bool omitKeywords, bool withNode) const;

    std::uint32_t hash() const;

    std::int32_t protocol() const { return protocol_; }
    const std::vector<Component>& components() const { return components_; }

    friend bool operator==(const NetPath& a, const NetPath& b);
    friend bool operator!=(const NetPath& a, const NetPath& b) { return !(a == b); }
    friend bool operator<(const NetPath& a, const NetPath& b);

private:
    std::string_view textOf(Component c) const { return std::string_view(text_).substr(c.offset(), c.length()); }
    Component append(Component::Kind kind, std::string_view text);
    void appendTo(std::string& out, std::size_t slot) const;
    void reset();

    std::int32_t protocol_;
    std::vector<Component> components_;
    std::string text_;
};

} // namespace Crossroads
