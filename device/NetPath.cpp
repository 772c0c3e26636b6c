/*
 * Keeps the characters of a path in one buffer, text_, and describes its parts by records of kind,
 * offset and length that point into it. Fixed slots of components_ hold the node, virtual device,
 * first object and state variable; further objects and all attributes follow from kFixedSlots on,
 * in the order they were added. parse points records into a given text, the setters append
 * characters and replace or add a record, and toText writes the parts back in a set order. hash
 * and the comparisons read the parts through the records, so characters in text_ that no record
 * points to have no effect.
 */
#include "device/NetPath.h"

#include "device/AC2Exception.h"

#include <cstring>

namespace Crossroads {

namespace {

constexpr std::size_t kReservedText = 50;

bool fits(std::size_t offset, std::size_t length)
{
    return offset <= NetPath::Component::kMaxOffset && length <= NetPath::Component::kMaxLength;
}

// Characters are widened as signed bytes, as the unit's software does.
std::uint32_t widen(char c) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))); }

} // namespace

// The fixed slots exist from the start, so setters and readers can index them without checking the
// size.
NetPath::NetPath(std::int32_t protocol) : protocol_(protocol), components_(kFixedSlots)
{
    text_.reserve(kReservedText);
}

NetPath::~NetPath() = default;

NetPath::Component NetPath::append(Component::Kind kind, std::string_view text)
{
    // The offset is the size before appending: with 10 characters stored, "Gain" gets offset 10
    // and length 4. Characters of a replaced component stay in text_, so setting the same slot
    // repeatedly lengthens the buffer until parse replaces it.
    const std::size_t offset = text_.size();
    // A record that does not fit would wrap onto other characters and name
    // another path.
    if (!fits(offset, text.size()))
        throw AC2::AC2Exception("Path component does not fit");
    text_.append(text.data(), text.size());
    return Component(kind, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(text.size()));
}

NetPath& NetPath::setNode(std::string_view text)
{
    components_[kNodeSlot] = append(Component::Node, text);
    return *this;
}

NetPath& NetPath::setVirtualDevice(std::string_view text)
{
    components_[kVirtualDeviceSlot] = append(Component::VirtualDevice, text);
    return *this;
}

NetPath& NetPath::addObject(std::string_view text)
{
    const Component c = append(Component::Object, text);
    // Only the first object has a slot of its own. Later ones share the tail with the attributes,
    // so code that walks the tail must filter by kind.
    if (components_[kObjectSlot].isSet())
        components_.push_back(c);
    else
        components_[kObjectSlot] = c;
    return *this;
}

NetPath& NetPath::setStateVariable(std::string_view text)
{
    components_[kStateVariableSlot] = append(Component::StateVariable, text);
    return *this;
}

NetPath& NetPath::addAttribute(std::string_view text)
{
    components_.push_back(append(Component::Attribute, text));
    return *this;
}

NetPath& NetPath::clearNode()
{
    // Only the record goes; its characters stay, because removing them would shift the offsets of
    // the other records.
    components_[kNodeSlot] = Component();
    return *this;
}

// Adds to whatever out holds and leaves it alone when the slot is unset, whereas getObjects clears
// out first.
void NetPath::appendTo(std::string& out, std::size_t slot) const
{
    const Component c = components_[slot];
    if (c.isSet())
        out.append(textOf(c));
}

void NetPath::getNode(std::string& out) const { appendTo(out, kNodeSlot); }
void NetPath::getVirtualDevice(std::string& out) const { appendTo(out, kVirtualDeviceSlot); }
void NetPath::getStateVariable(std::string& out) const { appendTo(out, kStateVariableSlot); }

void NetPath::getAttribute(std::string& out) const
{
    // Takes the first attribute that is not empty; with none, out keeps its content.
    for (std::size_t i = kFixedSlots; i < components_.size(); ++i) {
        const Component c = components_[i];
        if (c.kind() == Component::Attribute && c.length() != 0) {
            out.append(textOf(c));
            return;
        }
    }
}

void NetPath::getObjects(std::string& out) const
{
    out.clear();
    for (std::size_t i = kObjectSlot; i < components_.size(); ++i) {
        const Component c = components_[i];
        if (c.kind() == Component::Object && c.length() != 0) {
            out.append(textOf(c));
            out.push_back('\\');
        }
    }
    if (!out.empty())
        out.pop_back();
}

// Drops the records but not text_, so offsets of later components continue behind the old
// characters.
void NetPath::reset()
{
    components_.resize(kFixedSlots);
    for (Component& c : components_)
        c = Component();
}

// Walks the text from backslash to backslash, with state naming what the next part is. With a
// node, \\N\D\Obj\SV\Gain gives node N, device D, object Obj and state variable Gain; without one,
// the first part is taken as the device. A text that does not begin with two backslashes leaves no
// component set.
void NetPath::parse(std::string_view text, bool withNode)
{
    reset();
    text_.assign(text.data(), text.size());
    if (text_.size() < 2 || text_[0] != '\\' || text_[1] != '\\')
        return;

    enum class State { Node, VirtualDevice, Object, StateVariable, Attribute, Done };
    State state = withNode ? State::Node : State::VirtualDevice;
    const std::size_t size = text_.size();
    std::size_t pos = 2;
    while (pos < size && state != State::Done) {
        std::size_t end = text_.find('\\', pos);
        if (end == std::string::npos)
            end = size;
        const std::size_t length = end - pos;
        // Keywords count only once the device has been read, so a node or device named SV is still
        // a name. The keyword gets no record of its own; it only decides the kind of the next
        // part.
        if (state == State::Object && length >= 2 && text_[pos] == 'S' && text_[pos + 1] == 'V') {
            state = State::StateVariable;
        } else if (state == State::Object && length >= 2 && text_[pos] == 'A' && text_[pos + 1] == 'T') {
            state = State::Attribute;
        } else {
            if (!fits(pos, length)) {
                // Parts already recorded are dropped too, so the caller never gets the front half
                // of a path.
                reset();
                return;
            }
            const auto offset = static_cast<std::uint32_t>(pos);
            const auto len = static_cast<std::uint32_t>(length);
            switch (state) {
            case State::Node:
                components_[kNodeSlot] = Component(Component::Node, offset, len);
                state = State::VirtualDevice;
                break;
            case State::VirtualDevice:
                components_[kVirtualDeviceSlot] = Component(Component::VirtualDevice, offset, len);
                state = State::Object;
                break;
            case State::Object:
                if (components_[kObjectSlot].isSet())
                    components_.emplace_back(Component::Object, offset, len);
                else
                    components_[kObjectSlot] = Component(Component::Object, offset, len);
                break;
            case State::StateVariable:
                components_[kStateVariableSlot] = Component(Component::StateVariable, offset, len);
                // One name follows the keyword, and anything after it is ignored: in
                // \\N\D\Obj\SV\Gain\X the X gets no record.
                state = State::Done;
                break;
            case State::Attribute:
                components_.emplace_back(Component::Attribute, offset, len);
                state = State::Done;
                break;
            case State::Done:
                break;
            }
        }
        pos = end + 1;
    }
}

// Appends to out without clearing it. The first backslash and the one in front of the first
// component together make the opening pair, so leaving the node out still gives \\D\Obj.
void NetPath::toText(std::string& out, bool omitKeywords, bool withNode) const
{
    out.push_back('\\');
    const auto component = [&](Component c) {
        out.push_back('\\');
        out.append(textOf(c));
    };
    if (withNode && components_[kNodeSlot].isSet())
        component(components_[kNodeSlot]);
    if (components_[kVirtualDeviceSlot].isSet())
        component(components_[kVirtualDeviceSlot]);
    if (components_[kObjectSlot].isSet())
        component(components_[kObjectSlot]);
    // The tail is walked twice, here for objects and below for attributes, so all objects come
    // before the state variable and all attributes after it, in whatever order they were added.
    for (std::size_t i = kFixedSlots; i < components_.size(); ++i) {
        if (components_[i].kind() == Component::Object)
            component(components_[i]);
    }
    if (components_[kStateVariableSlot].isSet()) {
        if (!omitKeywords)
            out.append("\\SV");
        component(components_[kStateVariableSlot]);
    }
    for (std::size_t i = kFixedSlots; i < components_.size(); ++i) {
        // Each attribute gets its own keyword: Obj with Class_Name is written \Obj\AT\Class_Name,
        // or \Obj\Class_Name when keywords are omitted.
        if (components_[i].kind() == Component::Attribute) {
            if (!omitKeywords)
                out.append("\\AT");
            component(components_[i]);
        }
    }
}

std::string NetPath::toString(bool omitKeywords, bool withNode) const
{
    std::string out;
    out.reserve(text_.size() + 16);
    toText(out, omitKeywords, withNode);
    return out;
}

// Mixes the characters of the set components in stored order. Protocol and kinds are left out, so
// paths that differ only there share a hash and operator== has to tell them apart.
std::uint32_t NetPath::hash() const
{
    std::uint32_t h = 0;
    for (const Component c : components_) {
        if (!c.isSet())
            continue;
        const char* p = text_.data() + c.offset();
        std::size_t left = c.length();
        // Takes words of 4, 2 and 1 characters: ABCDEFG is mixed as ABCD, EF and G. The split
        // restarts with each component.
        while (left > 0) {
            std::uint32_t w;
            if (left >= 4) {
                w = (widen(p[0]) << 24) | (widen(p[1]) << 16) | (widen(p[2]) << 8) | widen(p[3]);
                p += 4;
                left -= 4;
            } else if (left >= 2) {
                // AB gives 0x4142. A byte from 0x80 up is sign-extended and fills the bits above
                // it: A followed by 0xE9 gives 0xFFFFFFE9. Widening as unsigned would change the
                // hash of such names.
                w = (widen(p[0]) << 8) | widen(p[1]);
                p += 2;
                left -= 2;
            } else {
                w = widen(p[0]);
                p += 1;
                left -= 1;
            }
            // Each step depends on the one before, so order and division matter: the components A
            // and B give 65 and then 2099, the single component AB gives 16706.
            h ^= (h << 5) + (h >> 2) + w;
        }
    }
    return h;
}

// Compares contents, not offsets, so a parsed path can equal one built by setters. Objects and
// attributes in the tail must stand in the same order.
bool operator==(const NetPath& a, const NetPath& b)
{
    if (a.protocol_ != b.protocol_ || a.components_.size() != b.components_.size())
        return false;
    for (std::size_t i = a.components_.size(); i-- > 0;) {
        const NetPath::Component ca = a.components_[i];
        const NetPath::Component cb = b.components_[i];
        if (ca.kind() != cb.kind() || ca.length() != cb.length() || a.textOf(ca) != b.textOf(cb))
            return false;
    }
    return true;
}

// A strict order for sorting, not an alphabetical one: protocol, then number of components, then
// the last component that differs, by kind, length and bytes. Z therefore comes before AA. It
// looks at the same properties as operator==, so two paths of which neither is less are equal; a
// new criterion has to go into both.
bool operator<(const NetPath& a, const NetPath& b)
{
    if (a.protocol_ != b.protocol_)
        return a.protocol_ < b.protocol_;
    if (a.components_.size() != b.components_.size())
        return a.components_.size() < b.components_.size();
    for (std::size_t i = a.components_.size(); i-- > 0;) {
        const NetPath::Component ca = a.components_[i];
        const NetPath::Component cb = b.components_[i];
        if (ca.kind() != cb.kind())
            return ca.kind() < cb.kind();
        if (ca.length() != cb.length())
            return ca.length() < cb.length();
        // Two empty components of the same kind are equal, so the one before them decides.
        if (ca.length() == 0)
            continue;
        // The lengths are equal by now, so one length serves both sides. memcmp orders bytes as
        // unsigned, unlike the signed widening in hash.
        const int order = std::memcmp(a.text_.data() + ca.offset(), b.text_.data() + cb.offset(), ca.length());
        if (order != 0)
            return order < 0;
    }
    return false;
}

} // namespace Crossroads
