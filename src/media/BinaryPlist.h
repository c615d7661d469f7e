#pragma once

#include <QByteArray>

#include <optional>
#include <string_view>
#include <vector>

namespace lumivane::BinaryPlist {

// A reader and writer of binary property lists ("bplist00") of exactly one shape: a root array whose
// items are all data. That is what a filmstrip file holds. Any thread.

// The list as a binary property list: the array first, then the data items, then the offset table and
// the trailer, every integer as narrow as it can be.
QByteArray encodeDataArray(const std::vector<QByteArray>& items);

// The data items of a binary property list whose root is an array of data, in order (an empty array
// gives an empty list). Nothing for anything else: another header, a root of another type, an item that
// isn't data, or any count, offset or reference that points outside the file.
std::optional<std::vector<QByteArray>> decodeDataArray(std::string_view bytes);

}  // namespace lumivane::BinaryPlist
