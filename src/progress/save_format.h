#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "progress/score_records.h"

// The bytes of the two save files. Each file is one MS-NRBF stream holding one single-dimension
// array of records, each record a class with one 32-bit integer member:
//
//   stream header      root object id 1 (the array), header id -1, version 1.0
//   library            id 2, kSaveLibraryName
//   array              id 1, N elements of the record class from library 2
//   N references       element i is object 3 + i
//   first record       id 3, full class layout (name, one int32 member) and its value
//   further records    id 3 + i, layout "as record 3", and the value
//   end of stream
//
// The writer always writes exactly that. The reader does not rely on the fixed positions: it
// walks the records, finds the array through the header's root id, the elements through the
// references, and the values by class and member name.

namespace polyx {

/// Which record array a stream holds.
struct SaveRecordLayout {
  std::string_view class_name;   ///< the record class as written, e.g. "ScoreManager+ScoreData"
  std::string_view member_name;  ///< the record's one int32 member, e.g. "world_record"
  std::string_view contents;     ///< what the records are, in words, for messages
};

/// The best scores, one record per level: the score file.
inline constexpr SaveRecordLayout kScoreRecordLayout{"ScoreManager+ScoreData", "world_record",
                                                     "best scores"};
/// The collection counters, one record per shape kind: the counter file.
inline constexpr SaveRecordLayout kAchRecordLayout{"ScoreManager+AchData", "collected",
                                                   "collection counters"};

/// The library name written in every save file: the code module that declares the record types,
/// in the usual "name, version, culture, key" form. Readers ignore it.
inline constexpr std::string_view kSaveLibraryName =
    "Polyx.Progress, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

/// What decoding a stream gave: the member values in array order, or why there are none.
struct DecodedRecordArray {
  std::vector<std::int32_t> values;  ///< one value per array element, in order; empty on failure
  std::string error;                 ///< empty when the stream was read; else one line saying why not

  /// True when the stream was read.
  bool ok() const { return error.empty(); }
};

/// The exact byte size of the stream EncodeRecordArray writes for `count` records.
std::size_t EncodedRecordArraySize(const SaveRecordLayout& layout, std::size_t count);

/// Writes `values` as the record array stream of `layout`. At most 2^31 - 1 values.
std::vector<std::uint8_t> EncodeRecordArray(const SaveRecordLayout& layout,
                                            std::span<const std::int32_t> values);

/// Reads a record array stream of `layout` from the start of `bytes`. Any input is safe: the
/// result is either the values or a one-line reason (empty, cut short, not this format, the other
/// file's records, absurd counts, ...). Work and memory stay proportional to bytes.size().
DecodedRecordArray DecodeRecordArray(const SaveRecordLayout& layout, std::span<const std::uint8_t> bytes);

/// The score file's bytes for `records`.
std::vector<std::uint8_t> EncodeScoreRecords(std::span<const ScoreData> records);
/// The counter file's bytes for `records`.
std::vector<std::uint8_t> EncodeAchRecords(std::span<const AchData> records);

}  // namespace polyx
