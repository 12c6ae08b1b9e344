// The record protocol between the desktop and an engine process.
//
// Each direction is one pipe carrying framed records: a 4-byte little-endian
// length N, then N bytes made of one kind byte and the payload. The engine
// writes on descriptor 4 and reads on descriptor 3 (CEngineProcess puts the
// pipes there).
//
//   engine -> desktop                         desktop -> engine
//   k_Progress      8-byte double, 0..1      k_LinkAnswer         1 byte, 0 or 1
//   k_MajorText     UTF-8 text               k_DoneAnswer         int32: 0 ended, 1 held back
//   k_Message       packed QuorraMessage     k_MessageTextAnswer  packed QuorraMessage
//   k_LinkCheck     packed link block
//   k_Done          int32 engine code
//   k_MessageText   packed QuorraMessage (asks for its text)
//
// File transfer (an engine that cannot open the desktop's files itself);
// each request gets one k_FileReply: int32 result, int32 value, then bytes.
//   k_FileOpen      int32 mode (0 read, 1 write), UTF-8 path -> result (0, 1,
//                   255), value: the handle
//   k_FileRead      int32 handle -> result 0/1, value: the size, the bytes
//                   (at most 8192)
//   k_FileWrite     int32 handle, the bytes -> result 0/1
//   k_FileState     int32 handle -> result 0/1, value: 1 at the end
//   k_FileCount     int32 handle -> result 0/1, value: the byte count
//   k_FileClose     int32 handle -> result 0/1
//   k_FileList      UTF-8 folder -> result (0, 1), bytes: the paths, each
//                   followed by a line feed
//
// Distributed jobs: a rank started by mpirun connects to the desktop's Unix
// socket and speaks the same records over it (both directions on the one
// socket).
//   k_Hello         rank -> desktop, first record: "rank\nhost\npid"
//   k_Task          desktop -> rank: the next task, "key=value" lines
//   k_Profile       rank -> desktop: a profile update, int32 kind, then
//                   "id\nname\ninfo\nreal\ncpu\nmemory" (times in s, memory in kB)
//   k_Stop          desktop -> rank (empty): no more tasks, leave
//
// Ending and results:
//   k_CleanStop     desktop -> engine (empty): finish the point on hand,
//                   keep its result, and end (code 13) without the rest
//   k_Result        engine -> desktop: a result file the engine has written
//                   whole, its path relative to the results folder; the
//                   desktop checks that every reported file is there
//
// A record longer than k_MaxRecord, of an unknown kind or with a payload of
// the wrong size (an empty kind with any payload among them) is damaged: the
// reader refuses it and everything after it.
//
//   engine::RecordReader reader;
//   reader.Feed(bytes, n);
//   engine::Record r;
//   std::string error;
//   while (reader.Next(r, error) == engine::RecordReader::k_Record) handle(r);
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace engine {

enum RecordKind : std::uint8_t {
  k_Progress = 1,
  k_MajorText = 2,
  k_Message = 3,
  k_LinkCheck = 4,
  k_LinkAnswer = 5,
  k_Done = 6,
  k_DoneAnswer = 7,
  k_MessageText = 8,
  k_MessageTextAnswer = 9,
  k_FileOpen = 10,
  k_FileRead = 11,
  k_FileWrite = 12,
  k_FileState = 13,
  k_FileCount = 14,
  k_FileClose = 15,
  k_FileList = 16,
  k_FileReply = 17,
  k_Hello = 18,
  k_Task = 19,
  k_Profile = 20,
  k_Stop = 21,
  k_CleanStop = 22,
  k_Result = 23,
};

// Descriptors of the engine's ends of the two pipes.
inline constexpr int k_EngineReadFd = 3;
inline constexpr int k_EngineWriteFd = 4;
// Longest record accepted (kind byte and payload) [bytes].
inline constexpr std::uint32_t k_MaxRecord = 16u << 20;

struct Record {
  std::uint8_t kind = 0;
  std::string payload;
};

inline bool IsKnownKind(std::uint8_t kind) { return kind >= k_Progress && kind <= k_Result; }

// The payload size a kind demands; 0 for kinds of any size.
inline std::size_t FixedPayloadSize(std::uint8_t kind) {
  switch (kind) {
    case k_Progress: return 8;
    case k_LinkAnswer: return 1;
    case k_Done:
    case k_DoneAnswer:
    case k_FileRead:
    case k_FileState:
    case k_FileCount:
    case k_FileClose: return 4;
    default: return 0;
  }
}

inline void AppendRecord(std::string& out, std::uint8_t kind, const std::string& payload) {
  const std::uint32_t n = static_cast<std::uint32_t>(payload.size() + 1);
  const unsigned char len[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  out.append(reinterpret_cast<const char*>(len), 4);
  out.push_back(static_cast<char>(kind));
  out.append(payload);
}

inline std::string EncodeRecord(std::uint8_t kind, const std::string& payload) {
  std::string out;
  AppendRecord(out, kind, payload);
  return out;
}

inline std::string EncodeInt32(std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xff);
  return s;
}

inline std::int32_t DecodeInt32(const std::string& s) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4 && i < static_cast<int>(s.size()); ++i)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

inline std::string EncodeDouble(double d) {
  std::uint64_t u = 0;
  std::memcpy(&u, &d, 8);
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xff);
  return s;
}

inline double DecodeDouble(const std::string& s) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8 && i < static_cast<int>(s.size()); ++i)
    u |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
  double d = 0;
  std::memcpy(&d, &u, 8);
  return d;
}

// The kinds that carry nothing: a payload makes the record damaged.
inline bool IsEmptyKind(std::uint8_t kind) { return kind == k_CleanStop || kind == k_Stop; }

// Splits a byte stream into records.
class RecordReader {
public:
  enum Result { k_Record, k_NeedMore, k_Damaged };

  void Feed(const char* data, std::size_t n) {
    if (m_Damaged) return;
    m_Buffer.append(data, n);
  }
  // The next whole record; k_Damaged (with `error`) for a record that breaks
  // the rules, after which every call answers k_Damaged.
  Result Next(Record& out, std::string& error) {
    if (m_Damaged) {
      error = m_Error;
      return k_Damaged;
    }
    if (m_Buffer.size() - m_Pos < 4) return Compact();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_Buffer.data() + m_Pos);
    const std::uint32_t n = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    if (n == 0 || n > k_MaxRecord) return Damage("record length " + std::to_string(n) + " out of range", error);
    if (m_Buffer.size() - m_Pos >= 5) {
      const std::uint8_t kind = static_cast<std::uint8_t>(m_Buffer[m_Pos + 4]);
      if (!IsKnownKind(kind)) return Damage("unknown record kind " + std::to_string(kind), error);
      const std::size_t fixed = FixedPayloadSize(kind);
      if ((fixed != 0 && n - 1 != fixed) || (IsEmptyKind(kind) && n != 1))
        return Damage("record kind " + std::to_string(kind) + " with " + std::to_string(n - 1) + " payload bytes", error);
    }
    if (m_Buffer.size() - m_Pos < 4 + static_cast<std::size_t>(n)) return Compact();
    out.kind = static_cast<std::uint8_t>(m_Buffer[m_Pos + 4]);
    out.payload.assign(m_Buffer, m_Pos + 5, n - 1);
    m_Pos += 4 + n;
    return k_Record;
  }
  // Bytes received that do not yet make a whole record.
  std::size_t Pending() const { return m_Buffer.size() - m_Pos; }
  bool IsDamaged() const { return m_Damaged; }

private:
  Result Compact() {
    if (m_Pos > 0) {
      m_Buffer.erase(0, m_Pos);
      m_Pos = 0;
    }
    return k_NeedMore;
  }
  Result Damage(std::string why, std::string& error) {
    m_Damaged = true;
    m_Error = std::move(why);
    m_Buffer.clear();
    m_Pos = 0;
    error = m_Error;
    return k_Damaged;
  }

  std::string m_Buffer;
  std::size_t m_Pos = 0;
  bool m_Damaged = false;
  std::string m_Error;
};

}  // namespace engine
