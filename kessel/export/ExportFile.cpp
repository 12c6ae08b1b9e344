#include "kessel/export/ExportFile.h"

#include <string_view>

namespace {
// Bytes handed to the file in one write.
constexpr size_t k_BlockBytes = size_t{1} << 16;
}  // namespace

ExportFile::FileBuffer::FileBuffer(io::CReplacingFile& file) : m_File(file), m_Buffer(k_BlockBytes) { Reset(); }

void ExportFile::FileBuffer::Reset() {
  setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size());
  m_Error.clear();
}

bool ExportFile::FileBuffer::Drain() {
  if (!m_Error.empty()) return false;
  const std::string_view bytes(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size());
  std::string why;
  if (bytes.empty() || m_File.Write(bytes, why)) return true;
  m_Error = why;
  return false;
}

ExportFile::FileBuffer::int_type ExportFile::FileBuffer::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

std::streamsize ExportFile::FileBuffer::xsputn(const char* data, std::streamsize count) {
  if (count < epptr() - pptr()) return std::streambuf::xsputn(data, count);
  // What does not fit goes to the file at once, after what is buffered.
  if (!Drain()) return 0;
  std::string why;
  if (m_File.Write(std::string_view(data, static_cast<size_t>(count)), why)) return count;
  m_Error = why;
  return 0;
}

int ExportFile::FileBuffer::sync() { return Drain() ? 0 : -1; }

ExportFile::~ExportFile() { Abandon(); }

std::string ExportFile::Named(const std::string& reason) const { return "cannot write '" + m_Path + "': " + reason; }

bool ExportFile::Open(const AString& path, std::string& error) {
  Abandon();
  m_Path = path.ToUtf8();
  std::string why;
  if (!m_File.Open(path, why)) {
    error = Named(why);
    return false;
  }
  m_Open = true;
  return true;
}

bool ExportFile::Commit(std::string& error) {
  if (!m_Open) {
    error = Named("the file is not open");
    return false;
  }
  m_Stream.flush();
  if (!m_Stream) {
    // A stream that went bad without a failed write: a caller's formatting.
    error = Named(m_Buffer.GetError().empty() ? std::string("the stream failed") : m_Buffer.GetError());
    Abandon();
    return false;
  }
  m_Open = false;
  std::string why;
  if (m_File.Commit(why)) return true;
  error = Named(why);
  return false;
}

std::string ExportFile::GetWriteError() const {
  return m_Buffer.GetError().empty() ? std::string() : Named(m_Buffer.GetError());
}

void ExportFile::Abandon() {
  m_File.Abandon();
  m_Buffer.Reset();
  m_Stream.clear();
  m_Open = false;
}

// The host's open mode for writing a token stream.
constexpr int k_TokenWriteMode = 544;

bool TokenExportFile::Open(const AString& path, std::string& error) {
  m_Stream.close();
  if (!m_File.Open(path, error)) return false;
  if (!m_Stream.open(AString::FromUtf8(m_File.WorkPath()), k_TokenWriteMode)) {
    // The stream keeps the reason of its own failed open.
    error = "cannot open it for writing (" + m_Stream.GetError().ToUtf8() + ")";
    m_File.Abandon();
    return false;
  }
  return true;
}

bool TokenExportFile::Commit(std::string& error) {
  if (!m_Stream.is_open()) {
    error = "the file is not open";
    return false;
  }
  // The stream keeps the reason of its first failed write: errno by now may
  // belong to a later call.
  if (!m_Stream.close()) {
    error = "a write failed (" + m_Stream.GetError().ToUtf8() + ")";
    m_File.Abandon();
    return false;
  }
  return m_File.Commit(error);
}
