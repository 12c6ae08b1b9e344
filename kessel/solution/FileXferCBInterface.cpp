/*
 * Carries out the file requests of an engine process on behalf of its run. HandleFileRecord
 * decodes a record, calls the run's callback object and packs the outcome into a reply; the
 * callback object keeps the open streams in a table by handle. Paths are accepted only inside the
 * read and write folders, so SetAllowedDirectories and SetEngineManager must come before the first
 * OpenFile. A file counts as busy when any tracked file-transfer run of the manager has it open.
 */
#include "kessel/solution/FileXferCBInterface.h"

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "host/appframe/FactoryBase.h"
#include "host/engine/EngineProtocol.h"
#include "host/plinth/Assert.h"
#include "host/plinth/FileNames.h"

namespace fs = std::filesystem;

namespace {

// Handles of the whole process: never reused.
long s_NextHandle = 1;

}  // namespace

// A last chunk shorter than the chunk size is still a success: gcount gives the bytes really read
// and the buffer is cut to that, so size and data agree.
bool ReadChunk(std::istream& stream, std::string& data, long& size) {
  size = 0;
  if (stream.fail() || stream.bad()) return false;
  if (stream.eof()) return true;
  std::string buffer(static_cast<size_t>(k_FileXferChunkSize), '\0');
  stream.read(buffer.data(), k_FileXferChunkSize);
  buffer.resize(static_cast<size_t>(stream.gcount()));
  size = static_cast<long>(buffer.size());
  data = std::move(buffer);
  return true;
}

bool WriteChunk(std::ostream& stream, std::string& data, long size) {
  if (!stream.good()) return false;
  // Checked before writing, because write would otherwise read past the end of a string shorter
  // than size. From here on data is emptied on success and on failure alike.
  if (size < 0 || data.size() != static_cast<size_t>(size)) {
    QUO_ASSERT_TEXT(false, "GetOneDimSize() != size");
    data.clear();
    return false;
  }
  stream.write(data.data(), size);
  data.clear();
  return stream.good();
}

FileXferCBInterface::~FileXferCBInterface() {
  for (auto& [handle, object] : mOpenFiles)
    if (object) object->stream.close();
  mOpenFiles.clear();
}

// Replaces both lists. Roots are stored resolved because ListFilesRecursive compares them with a
// resolved path by equality, and each write folder is added to the read folders too.
void FileXferCBInterface::SetAllowedDirectories(std::vector<AString> read, std::vector<AString> write) {
  mReadRoots.clear();
  mWriteRoots.clear();
  for (const AString& r : read)
    if (!r.empty()) mReadRoots.push_back(LFN_Resolved(r));
  for (const AString& w : write)
    if (!w.empty()) {
      mWriteRoots.push_back(LFN_Resolved(w));
      mReadRoots.push_back(mWriteRoots.back());
    }
}

// Returns the resolved path under the first root that contains it; an empty string means refused,
// which is also the answer when no roots are set.
std::string FileXferCBInterface::Allowed(const AString& path, bool forWriting) const {
  for (const AString& root : forWriting ? mWriteRoots : mReadRoots)
    if (const AString inside = LFN_ResolvedInside(path, root); !inside.empty()) return inside.ToUtf8();
  return std::string();
}

bool FileXferCBInterface::IsFileOpen(const AString& path) const {
  for (const auto& [handle, object] : mOpenFiles) {
    if (!QUO_ASSERT_TEXT(object != nullptr, "Why do we get an entry with NULL FileXferObject*")) continue;
    if (LongFileName::SameFile(object->path, path)) return true;
  }
  return false;
}

FileXferObject* FileXferCBInterface::FindObject(long handle) const {
  auto it = mOpenFiles.find(handle);
  return it == mOpenFiles.end() ? nullptr : it->second.get();
}

// Returns 0 when opened, 255 when the file is already open and 1 for other failures. Mode 0 reads;
// any other mode writes and empties the file. The handle is 0 unless the call succeeds, a value
// never issued because numbering starts at 1.
long FileXferCBInterface::OpenFile(long mode, const AString& path, long* handle) {
  if (handle) *handle = 0;
  if (!QUO_ASSERT_TEXT(mEngineManager != nullptr, "0")) return 1;
  const std::string allowed = Allowed(path, mode != 0);
  if (allowed.empty()) return 1;
  // Must come before the open, since opening for writing would empty a file another run is using.
  // This object's own table is searched too, as it need not belong to a tracked run.
  if (mEngineManager->IsFileOpen(path) || IsFileOpen(path)) return 255;
  auto object = std::make_unique<FileXferObject>(static_cast<int>(mode), path);
  const std::ios::openmode how = std::ios::binary | (mode != 0 ? (std::ios::out | std::ios::trunc) : std::ios::in);
  // Opens the resolved path that passed the folder check, not the text the caller sent.
  object->stream.open(allowed, how);
  if (!object->stream.good()) return 1;
  // For reading, count is the whole file size from the start, found by seeking to the end and
  // back; for writing it grows with each chunk.
  if (mode == 0) {
    object->stream.seekg(0, std::ios::end);
    object->count = static_cast<long>(object->stream.tellg());
    object->stream.seekg(0, std::ios::beg);
  }
  const long h = s_NextHandle++;
  mOpenFiles[h] = std::move(object);
  if (handle) *handle = h;
  return 0;
}

bool FileXferCBInterface::WriteChunk(long handle, std::string& data, long size) {
  FileXferObject* o = FindObject(handle);
  if (!o || o->mode == 0) return false;
  // The leading colons are needed: the member of the same name hides the free function. A failed
  // chunk is not added to count.
  if (!::WriteChunk(o->stream, data, size)) return false;
  o->count += size;
  return true;
}

bool FileXferCBInterface::ReadChunk(long handle, std::string* data, long* size) {
  if (size) *size = 0;
  FileXferObject* o = FindObject(handle);
  if (!o || !data || !size || o->mode != 0) return false;
  return ::ReadChunk(o->stream, *data, *size);
}

bool FileXferCBInterface::GetState(long handle, long* atEnd) {
  if (atEnd) *atEnd = 0;
  FileXferObject* o = FindObject(handle);
  if (!o || o->mode != 0) return true;
  if (o->stream.fail() || o->stream.bad()) return false;
  if (o->stream.eof() && atEnd) *atEnd = 1;
  return true;
}

bool FileXferCBInterface::GetByteCount(long handle, long* count) {
  FileXferObject* o = FindObject(handle);
  if (count) *count = o ? o->count : 0;
  return o != nullptr;
}

bool FileXferCBInterface::CloseFile(long handle) {
  auto it = mOpenFiles.find(handle);
  if (it == mOpenFiles.end()) return false;
  // The entry leaves the table before the stream is closed, so closing the same handle again
  // returns false.
  std::unique_ptr<FileXferObject> o = std::move(it->second);
  mOpenFiles.erase(it);
  if (o) o->stream.close();
  return true;
}

// Returns 1 with an empty list when the folder is neither a read root nor inside one. The first
// root that accepts it decides the path that is walked.
long FileXferCBInterface::ListFilesRecursive(const AString& directory, std::vector<AString>& files) {
  files.clear();
  // A run's own folder may be listed as well as what is inside it.
  const AString resolved = directory.empty() ? AString() : LFN_Resolved(directory);
  std::string c;
  for (const AString& root : mReadRoots) {
    c = resolved == root ? root.ToUtf8() : LFN_ResolvedInside(directory, root).ToUtf8();
    if (!c.empty()) break;
  }
  if (c.empty()) return 1;
  std::error_code ec;
  std::vector<std::string> found;
  // Links are listed, never followed out of the folder.
  for (auto it = fs::recursive_directory_iterator(c, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) || it->is_symlink(ec)) found.push_back(it->path().string());
  // Directory iteration has no defined order; sorting makes the listing repeatable.
  std::sort(found.begin(), found.end());
  for (const std::string& f : found) files.push_back(AString::FromUtf8(f));
  return 0;
}

long FileXferCBInterface::ListFilesRecursive(const AString& directory, io::CBlock& block) {
  std::vector<AString> files;
  long r = ListFilesRecursive(directory, files);
  // On refusal the block is left as it was, so the result must be checked before reading it.
  if (r != 0) return r;
  io::DoDataExchange(block, false, AString(), files);
  return 0;
}

bool EngineManagerWFileXfer::IsFileOpen(const AString& path) const {
  // Runs of other kinds fail the cast and are passed over.
  for (EngineRun* run : GetTrackedRuns())
    if (const EngineRunWFileXfer* r = dynamic_cast<const EngineRunWFileXfer*>(run); r && r->IsFileOpen(path)) return true;
  return false;
}

namespace {

// The run's own callback object: the module state of the manager's factory.
class RunFileXfer : public FileXferCBInterface {
public:
  explicit RunFileXfer(FactoryBase* factory) : m_Factory(factory) {}
  AFX_MODULE_STATE* GetModuleState() override { return m_Factory ? m_Factory->GetModuleState() : nullptr; }

private:
  FactoryBase* m_Factory;
};

// Lays out a reply as result, value, then raw bytes, both numbers as 32-bit integers. A read that
// yields 5 bytes gives 0, 5 and those bytes.
std::string Reply(long result, long value, const std::string& bytes = std::string()) {
  return engine::EncodeInt32(static_cast<std::int32_t>(result)) + engine::EncodeInt32(static_cast<std::int32_t>(value)) +
         bytes;
}

}  // namespace

// Members are destroyed after this body, so mOwnFileXfer still exists while the engine shuts down.
EngineRunWFileXfer::~EngineRunWFileXfer() {
  // The engine may still hold files: it goes before its callback object.
  ShutDownEngine(true);
}

// True means the record was a file request, even a failed one, whose failure travels in the reply;
// false is kept for unknown kinds.
bool EngineRunWFileXfer::HandleFileRecord(std::uint8_t kind, const std::string& payload, std::string& reply) {
  // Built at the first file record unless a callback object is already set. The folders are read
  // at that moment, so later changes to the run's paths do not reach it.
  if (!mFileXfer) {
    auto own = std::make_unique<RunFileXfer>(GetEngineManager() ? GetEngineManager()->GetFactory() : nullptr);
    own->SetEngineManager(dynamic_cast<EngineManagerWFileXfer*>(GetEngineManager()));
    // Each run writes only where it must (write folders are readable too):
    // a local run into its run folder and its results folder; a distributed
    // job's engine (a rank) only into its run folder, the distributed
    // solve's temporary folder, through which its results reach the primary
    // run. A job run reads the results folder but never writes into it.
    std::vector<AString> read, write;
    if (!GetSolverDesignDataPath().empty()) write.push_back(GetSolverDesignDataPath());
    if (!GetResultsDirectory().empty()) (IsJobRun() ? read : write).push_back(GetResultsDirectory());
    own->SetAllowedDirectories(read, write);
    mOwnFileXfer = std::move(own);
    mFileXfer = mOwnFileXfer.get();
  }
  // The first four bytes are a handle, except for an open, where they are the mode, and a listing,
  // which has only a path. A payload too short gives 0, which matches no open file.
  const long handle = payload.size() >= 4 ? engine::DecodeInt32(payload) : 0;
  switch (kind) {
    case engine::k_FileOpen: {
      if (payload.size() < 4) {
        reply = Reply(1, 0);
        return true;
      }
      long h = 0;
      long r = mFileXfer->OpenFile(handle, AString::FromUtf8(payload.substr(4)), &h);
      reply = Reply(r, h);
      return true;
    }
    case engine::k_FileRead: {
      std::string data;
      long size = 0;
      bool ok = mFileXfer->ReadChunk(handle, &data, &size);
      reply = Reply(ok ? 0 : 1, size, ok ? data.substr(0, static_cast<size_t>(size)) : std::string());
      return true;
    }
    case engine::k_FileWrite: {
      if (payload.size() < 4) {
        reply = Reply(1, 0);
        return true;
      }
      std::string data = payload.substr(4);
      // Length comes from the payload: 10 bytes carry 6 bytes of data. It is taken before
      // WriteChunk, which empties the string.
      const long size = static_cast<long>(data.size());
      reply = Reply(mFileXfer->WriteChunk(handle, data, size) ? 0 : 1, size);
      return true;
    }
    case engine::k_FileState: {
      long atEnd = 0;
      bool ok = mFileXfer->GetState(handle, &atEnd);
      reply = Reply(ok ? 0 : 1, atEnd);
      return true;
    }
    case engine::k_FileCount: {
      long count = 0;
      bool ok = mFileXfer->GetByteCount(handle, &count);
      reply = Reply(ok ? 0 : 1, count);
      return true;
    }
    case engine::k_FileClose:
      reply = Reply(mFileXfer->CloseFile(handle) ? 0 : 1, 0);
      return true;
    case engine::k_FileList: {
      std::vector<AString> files;
      long r = mFileXfer->ListFilesRecursive(AString::FromUtf8(payload), files);
      std::string joined;
      // Each path ends in a newline, and the reply's value holds the number of paths.
      for (const AString& f : files) joined += f.ToUtf8() + "\n";
      reply = Reply(r, static_cast<long>(files.size()), joined);
      return true;
    }
    default:
      return false;
  }
}
