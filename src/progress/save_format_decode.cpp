#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "progress/nrbf_reader.h"
#include "progress/nrbf_record_types.h"
#include "progress/save_format.h"

// Reading a save stream walks its records one by one; every step consumes at least one byte and
// every count is checked against the bytes left before anything is reserved for it, so a damaged
// or hostile file can neither loop, nor crash, nor make us allocate more than a small multiple
// of its size.

namespace polyx {
namespace {

constexpr SaveRecordLayout kKnownLayouts[] = {kScoreRecordLayout, kAchRecordLayout};

// Smallest encodings, used to bound counts by the bytes left.
constexpr std::size_t kMinArrayElementBytes = 5;  // a reference: type byte + object id
constexpr std::size_t kMinMemberBytes = 4;        // name length + binary type + primitive type + 1-byte value

/// Bytes a member value of a fixed-size primitive type takes; 0 for types the reader cannot step over.
std::size_t PrimitiveSize(std::uint8_t type) {
  switch (static_cast<NrbfPrimitiveType>(type)) {
    case NrbfPrimitiveType::kBoolean:
    case NrbfPrimitiveType::kByte:
    case NrbfPrimitiveType::kSByte:
      return 1;
    case NrbfPrimitiveType::kInt16:
    case NrbfPrimitiveType::kUInt16:
      return 2;
    case NrbfPrimitiveType::kInt32:
    case NrbfPrimitiveType::kUInt32:
    case NrbfPrimitiveType::kSingle:
      return 4;
    case NrbfPrimitiveType::kDouble:
    case NrbfPrimitiveType::kInt64:
    case NrbfPrimitiveType::kUInt64:
    case NrbfPrimitiveType::kTimeSpan:
    case NrbfPrimitiveType::kDateTime:
      return 8;
  }
  return 0;
}

// A class name read from the file, as a message quotes it: at most kMaxQuotedName characters,
// anything but printable ASCII shown as '?', so a damaged name can neither break the message's
// one line nor flood the log.
constexpr std::size_t kMaxQuotedName = 64;
std::string Quoted(const std::string& name) {
  std::string out = "'";
  for (std::size_t i = 0; i < name.size() && i < kMaxQuotedName; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (name.size() > kMaxQuotedName) {
    out += "...";
  }
  return out + "'";
}

std::string Hex(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

/// A class layout given by a ClassWithMembersAndTypes record; later records may name it by id.
struct ClassLayout {
  std::string name;                        ///< the class name as written
  std::vector<std::uint8_t> member_types;  ///< primitive type of each member, in member order
  int wanted_member = -1;                  ///< index of the int32 member the layout asks for, or -1
};

/// One class object of the stream.
struct RecordObject {
  std::size_t layout = 0;    ///< index into the parser's layouts
  bool has_value = false;    ///< true when its class has the wanted int32 member
  std::int32_t value = 0;    ///< that member's value when has_value
};

/// One array object of the stream.
struct ArrayObject {
  std::string element_class;              ///< the class its elements are declared as
  std::vector<std::int32_t> element_ids;  ///< the object id of each element, in order
};

/// Where an object id leads.
struct ObjectEntry {
  bool is_array = false;  ///< which vector `index` points into
  std::size_t index = 0;  ///< index into records_ or arrays_
};

class SaveStreamParser {
 public:
  SaveStreamParser(const SaveRecordLayout& layout, std::span<const std::uint8_t> bytes)
      : layout_(layout), in_(bytes) {}

  DecodedRecordArray Run() {
    DecodedRecordArray result;
    if (in_.size() == 0) {
      result.error = "the file is empty";
    } else if (!ParseStream() || !Resolve(result.values)) {
      result.values.clear();
      result.error = in_.error();
    }
    return result;
  }

 private:
  // --- the stream as a whole ---------------------------------------------------------------

  bool ParseStream() {
    if (!ParseHeader()) {
      return false;
    }
    while (true) {
      const std::size_t at = in_.offset();
      std::uint8_t type = 0;
      if (!in_.ReadByte(type)) {
        return false;
      }
      std::int32_t ignored_id = 0;
      switch (static_cast<NrbfRecordType>(type)) {
        case NrbfRecordType::kBinaryLibrary:
          if (!ParseLibrary()) return false;
          break;
        case NrbfRecordType::kBinaryArray:
          if (!ParseArray()) return false;
          break;
        case NrbfRecordType::kClassWithMembersAndTypes:
          if (!ParseClassWithMembersAndTypes(ignored_id)) return false;
          break;
        case NrbfRecordType::kClassWithId:
          if (!ParseClassWithId(ignored_id)) return false;
          break;
        case NrbfRecordType::kMessageEnd:
          if (in_.remaining() > 0) {
            return in_.Fail(std::to_string(in_.remaining()) + " stray bytes after the end of the stream at byte " +
                            std::to_string(in_.offset()));
          }
          return true;
        default:
          return in_.Fail("unsupported record type " + Hex(type) + " at byte " + std::to_string(at));
      }
    }
  }

  // Stream header: record type, root id, header id, major and minor version.
  bool ParseHeader() {
    std::uint8_t type = 0;
    if (!in_.ReadByte(type)) {
      return false;
    }
    if (type != static_cast<std::uint8_t>(NrbfRecordType::kSerializedStreamHeader)) {
      return in_.Fail("not a save file: it does not begin with a stream header (first byte " + Hex(type) + ")");
    }
    std::int32_t header_id = 0;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    if (!in_.ReadInt32(root_id_) || !in_.ReadInt32(header_id) || !in_.ReadInt32(major) || !in_.ReadInt32(minor)) {
      return false;
    }
    if (major != kNrbfMajorVersion || minor != kNrbfMinorVersion) {
      return in_.Fail("not a save file: stream version " + std::to_string(major) + "." + std::to_string(minor) +
                      ", expected 1.0");
    }
    return true;
  }

  // --- single records (their type byte already read) ---------------------------------------

  // Library: id and name. The name is not checked: the records are known by their class names.
  bool ParseLibrary() {
    std::int32_t id = 0;
    std::string name;
    if (!in_.ReadInt32(id) || !in_.ReadString(name)) {
      return false;
    }
    libraries_.insert(id);
    return true;
  }

  bool ExpectLibrary(std::int32_t id, const std::string& class_name) {
    if (libraries_.count(id) == 0) {
      return in_.Fail("class " + Quoted(class_name) + " names library " + std::to_string(id) +
                      ", which the stream has not declared");
    }
    return true;
  }

  // Array: id, shape, rank, length, element type and class, then its elements.
  bool ParseArray() {
    std::int32_t id = 0;
    std::uint8_t shape = 0;
    std::int32_t rank = 0;
    std::int32_t length = 0;
    std::uint8_t element_type = 0;
    if (!in_.ReadInt32(id) || !in_.ReadByte(shape) || !in_.ReadInt32(rank)) {
      return false;
    }
    if (shape != static_cast<std::uint8_t>(NrbfArrayShape::kSingle) || rank != 1) {
      return in_.Fail("unsupported array shape " + std::to_string(shape) + " of rank " + std::to_string(rank) +
                      "; a save file holds a plain list of records");
    }
    if (!in_.ReadInt32(length) || !in_.ReadByte(element_type)) {
      return false;
    }
    if (element_type != static_cast<std::uint8_t>(NrbfBinaryType::kClass)) {
      return in_.Fail("array elements of type " + std::to_string(element_type) + " are not records");
    }
    ArrayObject array;
    std::int32_t library = 0;
    if (!in_.ReadString(array.element_class) || !in_.ReadInt32(library) ||
        !ExpectLibrary(library, array.element_class)) {
      return false;
    }
    if (length < 0) {
      return in_.Fail("absurd count: an array of " + std::to_string(length) + " records");
    }
    if (static_cast<std::size_t>(length) > in_.remaining() / kMinArrayElementBytes) {
      return in_.Fail("cut short, or an absurd count: an array of " + std::to_string(length) + " records with " +
                      std::to_string(in_.remaining()) + " bytes left");
    }
    array.element_ids.reserve(static_cast<std::size_t>(length));
    while (array.element_ids.size() < static_cast<std::size_t>(length)) {
      if (!ParseArrayElement(array.element_ids)) {
        return false;
      }
    }
    if (!AddObject(id, ObjectEntry{true, arrays_.size()})) {
      return false;
    }
    arrays_.push_back(std::move(array));
    return true;
  }

  // One array element: a reference, or the element's record written in place; libraries may
  // come between elements.
  bool ParseArrayElement(std::vector<std::int32_t>& element_ids) {
    const std::size_t at = in_.offset();
    std::uint8_t type = 0;
    if (!in_.ReadByte(type)) {
      return false;
    }
    std::int32_t id = 0;
    switch (static_cast<NrbfRecordType>(type)) {
      case NrbfRecordType::kMemberReference:
        if (!in_.ReadInt32(id)) return false;
        break;
      case NrbfRecordType::kClassWithMembersAndTypes:
        if (!ParseClassWithMembersAndTypes(id)) return false;
        break;
      case NrbfRecordType::kClassWithId:
        if (!ParseClassWithId(id)) return false;
        break;
      case NrbfRecordType::kBinaryLibrary:
        return ParseLibrary();
      case NrbfRecordType::kObjectNull:
      case NrbfRecordType::kObjectNullMultiple256:
      case NrbfRecordType::kObjectNullMultiple:
        return in_.Fail("record " + std::to_string(element_ids.size()) + " of the array is empty");
      default:
        return in_.Fail("unsupported record type " + Hex(type) + " inside the array at byte " + std::to_string(at));
    }
    element_ids.push_back(id);
    return true;
  }

  // Object with its class layout: id, class name, member names, member types, library, values.
  bool ParseClassWithMembersAndTypes(std::int32_t& id) {
    ClassLayout layout;
    std::int32_t member_count = 0;
    if (!in_.ReadInt32(id) || !in_.ReadString(layout.name) || !in_.ReadInt32(member_count)) {
      return false;
    }
    if (member_count < 0) {
      return in_.Fail("absurd count: class " + Quoted(layout.name) + " with " + std::to_string(member_count) + " members");
    }
    if (static_cast<std::size_t>(member_count) > in_.remaining() / kMinMemberBytes) {
      return in_.Fail("cut short, or an absurd count: class " + Quoted(layout.name) + " with " +
                      std::to_string(member_count) + " members and " + std::to_string(in_.remaining()) +
                      " bytes left");
    }
    const auto members = static_cast<std::size_t>(member_count);
    std::vector<bool> is_wanted_name(members, false);
    for (std::size_t i = 0; i < members; ++i) {
      std::string member_name;
      if (!in_.ReadString(member_name)) {
        return false;
      }
      is_wanted_name[i] = member_name == layout_.member_name;
    }
    // All binary types come first, then the extra type information of each member.
    for (std::size_t i = 0; i < members; ++i) {
      std::uint8_t binary_type = 0;
      if (!in_.ReadByte(binary_type)) {
        return false;
      }
      if (binary_type != static_cast<std::uint8_t>(NrbfBinaryType::kPrimitive)) {
        return in_.Fail("member " + std::to_string(i) + " of class " + Quoted(layout.name) + " has type " +
                        std::to_string(binary_type) + "; save records hold plain numbers");
      }
    }
    layout.member_types.resize(members);
    for (std::size_t i = 0; i < members; ++i) {
      if (!in_.ReadByte(layout.member_types[i])) {
        return false;
      }
      if (PrimitiveSize(layout.member_types[i]) == 0) {
        return in_.Fail("member " + std::to_string(i) + " of class " + Quoted(layout.name) + " has unsupported primitive type " +
                        std::to_string(layout.member_types[i]));
      }
      if (is_wanted_name[i] && layout.wanted_member < 0 &&
          layout.member_types[i] == static_cast<std::uint8_t>(NrbfPrimitiveType::kInt32)) {
        layout.wanted_member = static_cast<int>(i);
      }
    }
    std::int32_t library = 0;
    if (!in_.ReadInt32(library) || !ExpectLibrary(library, layout.name)) {
      return false;
    }
    if (layouts_by_id_.count(id) != 0) {
      return in_.Fail("two class layouts with id " + std::to_string(id));
    }
    layouts_by_id_[id] = layouts_.size();
    layouts_.push_back(std::move(layout));
    return ParseRecordValues(id, layouts_.size() - 1);
  }

  // Object whose layout an earlier record gave: id, that record's id, values.
  bool ParseClassWithId(std::int32_t& id) {
    std::int32_t layout_id = 0;
    if (!in_.ReadInt32(id) || !in_.ReadInt32(layout_id)) {
      return false;
    }
    const auto found = layouts_by_id_.find(layout_id);
    if (found == layouts_by_id_.end()) {
      return in_.Fail("object " + std::to_string(id) + " names class layout " + std::to_string(layout_id) +
                      ", which the stream has not given before");
    }
    return ParseRecordValues(id, found->second);
  }

  // The member values of an object, in layout order; keeps the wanted one.
  bool ParseRecordValues(std::int32_t id, std::size_t layout_index) {
    const ClassLayout& layout = layouts_[layout_index];
    RecordObject record;
    record.layout = layout_index;
    for (std::size_t i = 0; i < layout.member_types.size(); ++i) {
      if (static_cast<int>(i) == layout.wanted_member) {
        if (!in_.ReadInt32(record.value)) {
          return false;
        }
        record.has_value = true;
      } else if (!in_.Skip(PrimitiveSize(layout.member_types[i]))) {
        return false;
      }
    }
    if (!AddObject(id, ObjectEntry{false, records_.size()})) {
      return false;
    }
    records_.push_back(record);
    return true;
  }

  bool AddObject(std::int32_t id, ObjectEntry entry) {
    if (!objects_.emplace(id, entry).second) {
      return in_.Fail("two objects with id " + std::to_string(id) + " (at byte " + std::to_string(in_.offset()) + ")");
    }
    return true;
  }

  // --- from the root to the values -----------------------------------------------------------

  bool Resolve(std::vector<std::int32_t>& values) {
    const auto root = objects_.find(root_id_);
    if (root == objects_.end()) {
      return in_.Fail("the root object " + std::to_string(root_id_) + " is not in the stream");
    }
    if (!root->second.is_array) {
      return in_.Fail("the root object is a single record, not a list of records");
    }
    const ArrayObject& array = arrays_[root->second.index];
    if (!IsWantedClass(array.element_class)) {
      return false;
    }
    values.reserve(array.element_ids.size());
    for (std::size_t i = 0; i < array.element_ids.size(); ++i) {
      const std::int32_t id = array.element_ids[i];
      const auto element = objects_.find(id);
      const std::string which = "record " + std::to_string(i) + " of the array";
      if (element == objects_.end()) {
        return in_.Fail(which + " refers to object " + std::to_string(id) + ", which the stream does not hold");
      }
      if (element->second.is_array) {
        return in_.Fail(which + " is a list, not a record");
      }
      const RecordObject& record = records_[element->second.index];
      if (!IsWantedClass(layouts_[record.layout].name)) {
        return false;
      }
      if (!record.has_value) {
        return in_.Fail(which + " has no int32 member '" + std::string(layout_.member_name) + "'");
      }
      values.push_back(record.value);
    }
    return true;
  }

  bool IsWantedClass(const std::string& class_name) {
    if (class_name == layout_.class_name) {
      return true;
    }
    for (const SaveRecordLayout& other : kKnownLayouts) {
      if (class_name == other.class_name) {
        return in_.Fail("it holds the " + std::string(other.contents) + " (" + class_name + "), not the " +
                        std::string(layout_.contents));
      }
    }
    return in_.Fail("it holds records of class " + Quoted(class_name) + ", not " + std::string(layout_.class_name));
  }

  const SaveRecordLayout& layout_;                              ///< what the caller expects
  NrbfReader in_;                                               ///< the stream; holds the first error
  std::int32_t root_id_ = 0;                                    ///< the header's root object id
  std::unordered_set<std::int32_t> libraries_;                  ///< library ids declared so far
  std::vector<ClassLayout> layouts_;                            ///< every class layout, in stream order
  std::unordered_map<std::int32_t, std::size_t> layouts_by_id_; ///< layout id -> index into layouts_
  std::vector<RecordObject> records_;                           ///< every class object, in stream order
  std::vector<ArrayObject> arrays_;                             ///< every array, in stream order
  std::unordered_map<std::int32_t, ObjectEntry> objects_;       ///< object id -> its object; ids unique
};

}  // namespace

DecodedRecordArray DecodeRecordArray(const SaveRecordLayout& layout, std::span<const std::uint8_t> bytes) {
  return SaveStreamParser(layout, bytes).Run();
}

}  // namespace polyx
