/*
 * Writes values as UTF-8 text and reads such text back token by token. The output operators go
 * through Literal or Token, which share a record of the last character and of whether a token came
 * last, and hand their bytes to the virtual Put; an object that writes its own text calls Put
 * directly and updates that record by hand. In the file writer Put gathers bytes and Drain passes
 * them to the system, remembering the first failure. The reader keeps the whole text and one
 * position: NextToken only finds a token's bounds, and a read that fails leaves the position where
 * it was.
 */
#include "host/plinth/TokenStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "host/plinth/BlockText.h"

namespace io {

namespace {

// Testing single bytes works on UTF-8 because the bytes of a multibyte character are 0x80 or above
// and match none of these.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A text that can stand as one token without quotes.
bool IsPlainWord(const std::wstring& s) {
  // An empty text has to be quoted as '' or a reader would find no token at all.
  if (s.empty()) return false;
  for (wchar_t wc : s) {
    // A negative wchar_t becomes a huge unsigned value here, so the upper limit below rejects it
    // too.
    const auto c = static_cast<std::uint32_t>(wc);
    if (c <= 0x20 || c == 0x7F || c == '\'' || c == '"' || c == '\\' || c == '#') return false;
    if ((c >= 0x80 && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Writers

void CAbstract_ostream::Literal(std::string_view utf8) {
  if (utf8.empty()) return;
  Put(utf8);
  m_Any = true;
  m_Last = utf8.back();
  // A literal ends a run of tokens, so L"key=" followed by a text value gets no blank in between.
  m_LastWasToken = false;
}

void CAbstract_ostream::Token(std::string_view utf8) {
  if (m_Format && m_LastWasToken && !IsBlank(m_Last)) Put(" ");
  if (!utf8.empty()) {
    Put(utf8);
    m_Any = true;
    m_Last = utf8.back();
  }
  // Set with formatting off as well, so a number written then is still kept apart from the next
  // token after Format(true).
  m_LastWasToken = true;
}

CAbstract_ostream& CAbstract_ostream::operator<<(const wchar_t* text) {
  if (text) Literal(AString(text).ToUtf8());
  return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(wchar_t c) {
  Literal(AString(1, c).ToUtf8());
  return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(char c) {
  Literal(std::string_view(&c, 1));
  return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(const char* utf8) {
  if (utf8) Literal(utf8);
  return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(const AString& text) {
  if (!m_Format) {
    Literal(text.ToUtf8());
  } else if (IsPlainWord(text.str())) {
    Token(text.ToUtf8());
  } else {
    std::string q;
    AppendQuotedText_G(q, text);
    Token(q);
  }
  return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(double v) {
  // SetPrecision stops at 40 digits, and general format adds only a sign, a point and a few zeros
  // or an exponent, so 128 bytes hold any result and res.ec needs no test.
  char buf[128];
  const auto res = m_Precision > 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, m_Precision)
                                   : std::to_chars(buf, buf + sizeof buf, v);
  Token(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
  return *this;
}

namespace {
// The view points into the caller's buffer, which must outlive its use. A 64-bit value takes at
// most 20 characters.
template <class T>
std::string_view IntText(char (&buf)[32], T v) {
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string_view(buf, static_cast<size_t>(res.ptr - buf));
}
}  // namespace

CAbstract_ostream& CAbstract_ostream::operator<<(int v) { char b[32]; Token(IntText(b, v)); return *this; }
CAbstract_ostream& CAbstract_ostream::operator<<(long v) { char b[32]; Token(IntText(b, v)); return *this; }
CAbstract_ostream& CAbstract_ostream::operator<<(long long v) { char b[32]; Token(IntText(b, v)); return *this; }
CAbstract_ostream& CAbstract_ostream::operator<<(unsigned v) { char b[32]; Token(IntText(b, v)); return *this; }
CAbstract_ostream& CAbstract_ostream::operator<<(unsigned long v) { char b[32]; Token(IntText(b, v)); return *this; }

CAbstract_ostream& CAbstract_ostream::operator<<(const CBlock& block) {
  std::string text;
  if (m_Any && m_Last != '\n') text += '\n';
  AppendBlockText(text, block, 0);
  Literal(text);
  return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(const CStreamio_object& object) {
  {
    // Objects that write their text themselves go out in chunks; the text is
    // the same as through their block.
    bool wrote = false;
    // Taken before anything is written but acted on only with the first chunk, so an object that
    // produces no text leaves no stray line break.
    const bool newLine = m_Any && m_Last != '\n';
    // Chunks of 1 MiB: each write into the page cache has a fixed cost
    // (locks, setting up its pages) that smaller chunks pay too often.
    constexpr size_t k_Chunk = size_t{1} << 20;
    CBlockTextWriter writer([&](std::string_view text) {
      if (!wrote && newLine) Put("\n");
      Put(text);
      wrote = true;
    }, 0, k_Chunk);
    if (object.WriteText(writer)) {
      // Text still held by the writer may reach the lambda only now, so this must come before
      // `wrote` is tested.
      writer.Flush();
      if (wrote) {
        m_Any = true;
        m_Last = '\n';
        m_LastWasToken = false;
      }
      return *this;
    }
  }
  CBlock block(object.GetItemName());
  if (object.WriteToBlock(block)) *this << block;
  return *this;
}

// The file goes through its descriptor, not stdio, so that a failure's reason
// is the errno of the very call that failed.
bool CToken_ostream::open(const AString& path, int /*mode*/) {
  // Ends an earlier file first, while its descriptor and buffer are still there; the failure state
  // is reset only afterwards.
  close();
  m_Path = path;
  m_Errno = 0;
  m_Failed = false;
  m_Buf.clear();
  do m_Fd = ::open(path.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (m_Fd < 0 && errno == EINTR);
  if (m_Fd < 0) NoteFailure(errno);
  return m_Fd >= 0;
}

void CToken_ostream::NoteFailure(int err) const {
  // Only the first reason is kept: a close that fails after a failed write does not replace it.
  if (!m_Failed) m_Errno = err;
  m_Failed = true;
}

AString CToken_ostream::GetError() const {
  if (!m_Failed) return AString();
  // m_Failed starts out true with errno 0, so a stream that was never opened gets the general
  // message.
  return m_Errno != 0 ? AString::FromUtf8(std::strerror(m_Errno)) : AString(L"the file could not be written");
}

bool CToken_ostream::Drain() const {
  size_t done = 0;
  while (!m_Failed && done < m_Buf.size()) {
    // The system may take only part of the text; `done` moves on by that part and the loop offers
    // the rest.
    const ssize_t n = ::write(m_Fd, m_Buf.data() + done, m_Buf.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno and would otherwise loop forever, so it counts as EIO.
      NoteFailure(n < 0 ? errno : EIO);
      break;
    }
    done += static_cast<size_t>(n);
  }
  m_Buf.clear();  // after a failure the rest is dropped: the file is bad already
  return !m_Failed;
}

bool CToken_ostream::close() {
  // A second close, such as the destructor's, only repeats the earlier outcome.
  if (m_Fd < 0) return !m_Failed;
  Drain();
  // A close that fails may have lost data written before (a network file).
  if (::close(m_Fd) != 0 && errno != EINTR) NoteFailure(errno);
  // The descriptor is given up even when close was interrupted: Linux has released it by then, and
  // a retry could close a number already reused.
  m_Fd = -1;
  return !m_Failed;
}

bool CToken_ostream::good() const {
  if (m_Fd >= 0 && !m_Failed) Drain();
  return m_Fd >= 0 && !m_Failed;
}

void CToken_ostream::Put(std::string_view utf8) {
  if (m_Fd < 0 || m_Failed) return;
  m_Buf.append(utf8);
  // Tested after appending, so a piece of 200000 bytes enters the buffer whole and leaves at once.
  if (m_Buf.size() >= 64 * 1024) Drain();
}

// ---------------------------------------------------------------------------
// Reader

CToken_istream CToken_istream::FromText(std::string utf8) {
  CToken_istream in;
  in.m_Text = std::move(utf8);
  in.m_Open = true;
  return in;
}

bool CToken_istream::open(const AString& path, int /*mode*/) {
  close();
  m_OpenError.clear();
  m_Open = ReadWholeFile_G(path, m_Text, &m_OpenError);
  // The byte order mark is stepped over, or it would become part of the first token.
  if (m_Open && m_Text.starts_with("\xEF\xBB\xBF")) m_Pos = 3;
  return m_Open;
}

void CToken_istream::close() {
  m_Text.clear();
  m_Text.shrink_to_fit();
  m_Pos = 0;
  m_Open = false;
  m_Fail = false;
}

bool CToken_istream::eof() const {
  for (size_t i = m_Pos; i < m_Text.size(); ++i)
    if (!IsBlank(m_Text[i])) return false;
  return true;
}

size_t CToken_istream::GetLineNumber() const {
  return 1 + static_cast<size_t>(std::count(m_Text.begin(), m_Text.begin() + static_cast<std::ptrdiff_t>(m_Pos), '\n'));
}

bool CToken_istream::NextToken(size_t& begin, size_t& end) const {
  size_t i = m_Pos;
  while (i < m_Text.size() && IsBlank(m_Text[i])) ++i;
  if (i >= m_Text.size()) return false;
  begin = i;
  const char c = m_Text[i];
  // The parse serves only to find the closing quote; ReadWord parses again for the text.
  if (c == '\'') {
    AString ignored;
    size_t p = i;
    if (!ParseQuotedText_G(m_Text, p, ignored)) return false;
    end = p;
    return true;
  }
  if (c == '"') {
    size_t p = i + 1;
    while (p < m_Text.size() && m_Text[p] != '"' && m_Text[p] != '\n') ++p;
    if (p >= m_Text.size() || m_Text[p] != '"') return false;
    end = p + 1;
    return true;
  }
  while (i < m_Text.size() && !IsBlank(m_Text[i])) ++i;
  // A quote inside a word is an ordinary character: ab'c d' gives the token ab'c.
  end = i;
  return true;
}

bool CToken_istream::ReadInt(long long& out) {
  size_t b = 0, e = 0;
  if (!good() || !NextToken(b, e)) return m_Fail = true, false;
  const char* first = m_Text.data() + b;
  const char* last = m_Text.data() + e;
  // from_chars takes no plus sign, so one is skipped. "+-5" and a lone "+" keep theirs and fail.
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
  long long v = 0;
  const auto res = std::from_chars(first, last, v);
  // The whole token must be used up, so "12abc" fails instead of giving 12.
  if (res.ec != std::errc() || res.ptr != last) return m_Fail = true, false;
  out = v;
  m_Pos = e;
  return true;
}

bool CToken_istream::ReadInt(int& out) {
  const size_t pos = m_Pos;
  long long v = 0;
  if (!ReadInt(v)) return false;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    // The wider read has already moved past the token, so 99999999999 is put back before failing.
    m_Pos = pos;
    m_Fail = true;
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

CToken_istream& CToken_istream::operator>>(long& v) {
  long long t = 0;
  if (ReadInt(t)) v = static_cast<long>(t);
  return *this;
}

bool CToken_istream::ReadDouble(double& out) {
  size_t b = 0, e = 0;
  if (!good() || !NextToken(b, e)) return m_Fail = true, false;
  double v = 0;
  if (!ParseDoubleText_G(std::string_view(m_Text).substr(b, e - b), v)) return m_Fail = true, false;
  out = v;
  m_Pos = e;
  return true;
}

bool CToken_istream::ReadWord(AString& out) {
  size_t b = 0, e = 0;
  if (!good() || !NextToken(b, e)) return m_Fail = true, false;
  if (m_Text[b] == '\'') {
    size_t p = b;
    ParseQuotedText_G(m_Text, p, out);
  } else if (m_Text[b] == '"') {
    // Drops both quotes; for "" the length is 2 - 2 = 0.
    out = AString::FromUtf8(std::string_view(m_Text).substr(b + 1, e - b - 2));
  } else {
    out = AString::FromUtf8(std::string_view(m_Text).substr(b, e - b));
  }
  m_Pos = e;
  return true;
}

bool CToken_istream::ReadLine(AString& out) {
  // Reaching the end sets the fail state too, so clear() is needed before good() holds again. A
  // final '\n' yields no extra empty line.
  if (!good() || m_Pos >= m_Text.size()) return m_Fail = true, false;
  const size_t nl = m_Text.find('\n', m_Pos);
  const size_t end = nl == std::string::npos ? m_Text.size() : nl;
  out = AString::FromUtf8(std::string_view(m_Text).substr(m_Pos, end - m_Pos));
  m_Pos = nl == std::string::npos ? m_Text.size() : nl + 1;
  return true;
}

// Works in the failed state, which it leaves set. Right after ReadLine it drops the whole
// following line.
void CToken_istream::SkipLine() {
  const size_t nl = m_Text.find('\n', m_Pos);
  m_Pos = nl == std::string::npos ? m_Text.size() : nl + 1;
}

ReadError CToken_istream::ReadBlock(CBlock& block, AString* error) {
  if (!good()) {
    if (error) *error = m_Open ? AString(L"the stream is in a failed state") : AString(L"the stream is not open");
    return k_BadValue;
  }
  size_t pos = m_Pos;
  // Parsing goes into a temporary with a copy of the position, so neither the caller's block nor
  // m_Pos changes on failure.
  CBlock tmp;
  AString why;
  const ReadError r = ReadBlockTextAt(m_Text, pos, tmp, &why);
  if (r == k_Read && !block.GetName().empty() && tmp.GetName() != block.GetName()) {
    // The position may stand on blank lines ahead of the block, so the message counts up to
    // "$begin" instead.
    size_t start = m_Text.find("$begin", m_Pos);
    if (start == std::string::npos) start = m_Pos;
    const size_t line = 1 + static_cast<size_t>(std::count(m_Text.begin(), m_Text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
    std::string expected, found;
    AppendQuotedText_G(expected, block.GetName());
    AppendQuotedText_G(found, tmp.GetName());
    if (error) *error = AString::FromUtf8("line " + std::to_string(line) + ": expected block " + expected + ", found " + found);
    m_Fail = true;
    return k_BadValue;
  }
  if (r != k_Read) {
    if (error) *error = why;
    m_Fail = true;
    return r;
  }
  block = std::move(tmp);
  m_Pos = pos;
  return k_Read;
}

}  // namespace io
