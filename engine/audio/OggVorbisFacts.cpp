#include "engine/audio/OggVorbisFacts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

namespace qv {
namespace {

// Ogg's page checksum: CRC-32 with polynomial 0x04c11db7, not reflected, initial value 0,
// computed with the checksum field itself set to zero.
std::uint32_t oggCrc(const unsigned char* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char byte = (i >= 22 && i < 26) ? 0 : data[i];
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
  }
  return crc;
}

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// A whole page starting at data[0] within size bytes: its length, or 0 when it is not one.
std::size_t pageAt(const unsigned char* data, std::size_t size) {
  constexpr std::size_t kHeader = 27;
  if (size < kHeader || std::memcmp(data, "OggS", 4) != 0 || data[4] != 0) return 0;
  const std::size_t segments = data[26];
  if (size < kHeader + segments) return 0;
  std::size_t body = 0;
  for (std::size_t i = 0; i < segments; ++i) body += data[kHeader + i];
  const std::size_t length = kHeader + segments + body;
  if (size < length || oggCrc(data, length) != le32(data + 22)) return 0;
  return length;
}

}  // namespace

std::optional<SoundFacts> readOggVorbisFacts(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff fileSize = in.tellg();
  // A page is at most 27 + 255 + 255 * 255 bytes.
  constexpr std::streamoff kMaxPage = 27 + 255 + 255 * 255;
  if (fileSize < 58) return std::nullopt;

  // First page: the identification header alone, "\x01vorbis", version 0, then channels,
  // rate (both little-endian).
  std::vector<unsigned char> head(static_cast<std::size_t>(std::min(fileSize, kMaxPage)));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size())))
    return std::nullopt;
  const std::size_t first = pageAt(head.data(), head.size());
  if (first == 0 || !(head[5] & 0x02)) return std::nullopt;  // not a beginning of stream
  const unsigned char* id = head.data() + 27 + head[26];
  if (first < static_cast<std::size_t>(id - head.data()) + 30 || std::memcmp(id, "\x01vorbis", 7) != 0 ||
      le32(id + 7) != 0)
    return std::nullopt;
  const std::uint32_t serial = le32(head.data() + 14);
  SoundFacts facts;
  facts.fileChannels = id[11];
  facts.sampleRate = static_cast<int>(le32(id + 12));
  if (facts.fileChannels == 0 || facts.sampleRate <= 0) return std::nullopt;

  // Last page: the last whole page of this stream in the file's tail, its granule position.
  const std::streamoff tailSize = std::min(fileSize, kMaxPage * 2);
  std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
  in.seekg(fileSize - tailSize);
  if (!in.read(reinterpret_cast<char*>(tail.data()), tailSize)) return std::nullopt;
  for (std::size_t at = tail.size() - 27 + 1; at-- > 0;) {
    if (tail[at] != 'O') continue;
    const std::size_t length = pageAt(tail.data() + at, tail.size() - at);
    if (length == 0 || le32(tail.data() + at + 14) != serial) continue;
    if (at + length != tail.size()) return std::nullopt;  // something after the last page
    std::int64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = (granule << 8) | tail[at + 6 + static_cast<std::size_t>(i)];
    if (granule <= 0) return std::nullopt;
    facts.frames = granule;
    return facts;
  }
  return std::nullopt;
}

}  // namespace qv
