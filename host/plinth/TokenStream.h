// Token streams: text writers for exports and solver input, and a token reader.
//
// CToken_ostream writes UTF-8 text to a file, CToken_ostring into memory; both
// share CAbstract_ostream's operators. With token formatting on (the default)
// an AString is written as one token: unchanged when it is a plain word, else
// quoted as in block text ('two words', 'it\'s'), and two tokens in a row are
// kept apart by one blank. Wide or narrow literals are always written
// unchanged: they are the writer's own punctuation and line ends. Format(false)
// writes every text unchanged and adds no blanks.
//
//   io::CToken_ostream out(path, 544);
//   out.Format(false);
//   out.SetPrecision(16);
//   out << L"<VALUE>" << 2.5 << L"</VALUE>\n";
//   if (!out.good()) ...
//
//   io::CToken_istream in(path, 512);
//   while (!in.eof()) {
//     int layer = 0;
//     AString name;
//     if (in >> layer >> name) use(layer, name);
//     in.clear();
//     in.SkipLine();
//   }
//
// An object or a block streamed into a writer is written in block text (see
// BlockText.h); CToken_istream::ReadBlock reads it back.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"

namespace io {

class CAbstract_ostream {
public:
  virtual ~CAbstract_ostream() = default;
  CAbstract_ostream(const CAbstract_ostream&) = delete;
  CAbstract_ostream& operator=(const CAbstract_ostream&) = delete;

  // Literal text, written unchanged.
  CAbstract_ostream& operator<<(const wchar_t* text);
  CAbstract_ostream& operator<<(wchar_t c);
  CAbstract_ostream& operator<<(char c);  // an ASCII character, not its code
  CAbstract_ostream& operator<<(const char* utf8);
  // A text value: one token while formatting is on.
  CAbstract_ostream& operator<<(const AString& text);
  // Numbers: one token each. Doubles in the shortest form that reads back
  // exactly, or with SetPrecision(n) > 0 in n significant digits ("%.ng").
  CAbstract_ostream& operator<<(double v);
  CAbstract_ostream& operator<<(int v);
  CAbstract_ostream& operator<<(long v);
  CAbstract_ostream& operator<<(long long v);
  CAbstract_ostream& operator<<(unsigned v);
  CAbstract_ostream& operator<<(unsigned long v);
  // The object's block, named by GetItemName(), in block text on lines of its
  // own; nothing when the object has nothing to write.
  CAbstract_ostream& operator<<(const CStreamio_object& object);
  CAbstract_ostream& operator<<(const CBlock& block);

  // Token formatting (quoting and blanks between tokens); on by default.
  void Format(bool on) { m_Format = on; }
  bool IsFormatting() const { return m_Format; }
  // Significant digits of doubles; 0 (the default) is the shortest exact form.
  void SetPrecision(int digits) { m_Precision = digits < 0 ? 0 : (digits > 40 ? 40 : digits); }
  int precision() const { return m_Precision; }
  int precision(int digits) { int old = m_Precision; SetPrecision(digits); return old; }

  // False once writing has failed (or the stream never opened).
  virtual bool good() const = 0;
  bool fail() const { return !good(); }
  explicit operator bool() const { return good(); }

protected:
  CAbstract_ostream() = default;
  // Receives UTF-8 text.
  virtual void Put(std::string_view utf8) = 0;

private:
  void Literal(std::string_view utf8);
  void Token(std::string_view utf8);

  bool m_Format = true;
  int m_Precision = 0;
  bool m_LastWasToken = false;
  bool m_Any = false;
  char m_Last = '\n';
};

// Writes to a file, which it creates or truncates. The mode (for example 544,
// 256 or 32) is accepted for the callers' sake; every mode opens the file for
// writing from empty. Closed by close() or on destruction. Not copyable.
class CToken_ostream : public CAbstract_ostream {
public:
  CToken_ostream() = default;
  explicit CToken_ostream(const AString& path, int mode = 0) { open(path, mode); }
  ~CToken_ostream() override { close(); }

  bool open(const AString& path, int mode = 0);
  bool is_open() const { return m_Fd >= 0; }
  // Flushes and closes; false when anything failed to be written.
  bool close();
  // Flushes what is buffered, so that a write error shows here.
  bool good() const override;
  const AString& GetPath() const { return m_Path; }
  // The system's reason of the first failure ("" while none): the errno of
  // the open, write or close that failed.
  AString GetError() const;

protected:
  void Put(std::string_view utf8) override;

private:
  // Writes out the buffer; false (noted) on the first failure.
  bool Drain() const;
  void NoteFailure(int err) const;

  AString m_Path;
  int m_Fd = -1;
  // Text not yet handed to the system; good() empties it.
  mutable std::string m_Buf;
  mutable bool m_Failed = true;
  mutable int m_Errno = 0;
};

// Writes into memory. The size and flag arguments are accepted and ignored.
class CToken_ostring : public CAbstract_ostream {
public:
  explicit CToken_ostring(int size = 0, bool flag = false) {}
  AString str() const { return AString::FromUtf8(m_Text); }
  const std::string& utf8() const { return m_Text; }
  void clear() { m_Text.clear(); }
  bool good() const override { return true; }

protected:
  void Put(std::string_view utf8) override { m_Text.append(utf8); }

private:
  std::string m_Text;
};

// Reads a UTF-8 file (taken whole at opening) token by token. Tokens are
// separated by white space; a token is a word (any run of other characters),
// a quoted text in block-text form ('...' with escapes), or "..." (taken as it
// stands, on one line). A read that fails sets the fail state, consumes
// nothing and leaves its target as it was; later reads fail until clear().
class CToken_istream {
public:
  CToken_istream() = default;
  // `mode` (a buffer size or flags such as 512 or 1) is accepted and ignored.
  explicit CToken_istream(const AString& path, int mode = 0) { open(path, mode); }
  // A reader over text in memory.
  static CToken_istream FromText(std::string utf8);

  bool open(const AString& path, int mode = 0);
  bool is_open() const { return m_Open; }
  void close();
  const AString& GetOpenError() const { return m_OpenError; }

  bool good() const { return m_Open && !m_Fail; }
  bool fail() const { return !good(); }
  explicit operator bool() const { return good(); }
  void clear() { m_Fail = false; }
  // True when nothing but white space is left.
  bool eof() const;
  // Accepted for the callers' sake: numbers are always read exactly.
  void Scientific(int) {}

  bool ReadInt(long long& out);
  bool ReadInt(int& out);
  bool ReadDouble(double& out);
  // A word or a quoted text.
  bool ReadWord(AString& out);
  // The rest of the current line, without its '\n'; false at the end.
  bool ReadLine(AString& out);
  // Skips to the start of the next line.
  void SkipLine();

  CToken_istream& operator>>(int& v) { ReadInt(v); return *this; }
  CToken_istream& operator>>(long& v);
  CToken_istream& operator>>(long long& v) { ReadInt(v); return *this; }
  CToken_istream& operator>>(double& v) { ReadDouble(v); return *this; }
  CToken_istream& operator>>(AString& v) { ReadWord(v); return *this; }

  // Reads the next block (block text) into `block`. When `block` has a name,
  // the block read must have that name. 0, or a negative ReadError with a
  // message naming the line; on failure `block` is untouched and the fail
  // state is set.
  ReadError ReadBlock(CBlock& block, AString* error = nullptr);

  // The line (from 1) of the reading position.
  size_t GetLineNumber() const;

private:
  // Start and end of the next token after white space; false when none.
  bool NextToken(size_t& begin, size_t& end) const;
  bool Guard() const { return good(); }

  std::string m_Text;
  size_t m_Pos = 0;
  bool m_Open = false;
  bool m_Fail = false;
  AString m_OpenError;
};

}  // namespace io
