#include "host/appframe/Project.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignManager.h"
#include "host/appframe/EngineManager.h"
#include "host/plinth/BlockLines.h"
#include "host/plinth/BlockText.h"
#include "host/plinth/FileNames.h"
#include "host/plinth/MessageManager.h"
#include "host/plinth/NamePaths.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/Desktop.h"

QuorraProject::QuorraProject(const AString& name, const AString& directory, IDesktop* desktop)
    : m_Name(name), m_Directory(directory), m_Desktop(desktop),
      m_Designs(std::make_unique<CDesignManager>(this, desktop)) {
  m_Executor.SetModifiedCallback([this] { m_Modified = true; });
}

QuorraProject::~QuorraProject() {
  // Commands first (they may refer to designs), then the designs (their
  // modules leave the executor), then the executor itself.
  m_Executor.ClearHistory();
  m_Designs.reset();
}

IDesktop* QuorraProject::GetIDesktop() const { return m_Desktop ? m_Desktop : GetGlobalIDesktop(); }

IDesignMgr* QuorraProject::GetDesignMgr() const { return m_Designs.get(); }

AString IProject::GetFileName() const { return NameAsPathPart_G(GetName() + L".kproj"); }

AString QuorraProject::GetFileName() const { return m_FileName.empty() ? IProject::GetFileName() : m_FileName; }

AString ProjectFilePath_G(const IProject& project) {
  const AString dir = project.GetDirectory();
  if (dir.empty()) return AString();
  return LongFileName::MakeItDirectory(dir) + project.GetFileName();
}

bool QuorraProject::SaveProject() {
  if (m_Directory.empty()) return false;
  AString error;
  if (Save(ProjectFilePath_G(*this), &error)) return true;
  PostProjectMessage(GetIDesktop(), QuorraMessage::k_Error, m_Name, error);
  return false;
}

namespace {

// The file a path names, links and ".." resolved; the path itself when it
// cannot be resolved.
std::string ResolvedFile(const AString& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path.ToUtf8()), ec);
  return ec ? path.ToUtf8() : p.string();
}

namespace fs = std::filesystem;

fs::path NativePath(const AString& path) { return fs::path(path.ToUtf8()); }

// The owner record of a results folder: 1 with `owner` (a file name of the
// project's folder), 0 when there is none, -1 with `why` when it cannot be
// read or names no file of the folder.
int ReadResultsOwner(const fs::path& results, AString& owner, AString& why) {
  const fs::path record = results / k_ResultsOwnerRecord;
  std::error_code ec;
  if (fs::symlink_status(record, ec).type() == fs::file_type::not_found) return 0;
  io::CBlock block;
  AString error;
  if (io::ReadBlockFile(AString::FromUtf8(record.string()), block, &error) != io::k_Read) {
    why = L"The owner record '" + AString::FromUtf8(record.string()) + L"' of the results folder cannot be read (" +
          error + L"): whose results the folder holds is not known. Remove the record if they are this project's.";
    return -1;
  }
  const io::CBlock_named_value* nv = block.FindNamedValue(L"ProjectFile");
  if (block.GetName() != L"ResultsOwner" || !nv || !nv->GetValue().GetString(owner) || owner.empty() ||
      owner.Find(L"/") >= 0 || owner == L"." || owner == L"..") {
    why = L"The owner record '" + AString::FromUtf8(record.string()) +
          L"' of the results folder names no project file: whose results the folder holds is not known. Remove the "
          L"record if they are this project's.";
    return -1;
  }
  return 1;
}

bool WriteResultsOwner(const fs::path& results, const AString& fileName, AString& why) {
  io::CBlock block(L"ResultsOwner");
  block << io::CBlock_named_value(L"ProjectFile", io::CBlock_value(fileName));
  const AString record = AString::FromUtf8((results / k_ResultsOwnerRecord).string());
  AString error;
  if (io::WriteBlockFile(record, block, &error)) return true;
  why = L"The owner record '" + record + L"' of the results folder cannot be written: " + error;
  return false;
}

// A message in the desktop's message window (null: the global desktop).
// False when there is no message window to post to.
bool PostWindowMessage(IDesktop* desktop, int severity, const AString& project, const AString& text) {
  QuorraMessage msg(severity, 0, 0, 0, 6, project, AString(), false);
  msg.SetMessageText(text);
  if (!desktop) desktop = GetGlobalIDesktop();
  QuorraMessageManager* mm = desktop ? desktop->GetMessageManager() : nullptr;
  if (!mm) return false;
  mm->PostQuorraMessage(msg);
  return true;
}

// Whether the results in `results` (of a project whose file is `fileName`
// in `dir`) are that project's: recorded as its own, or not recorded, or
// recorded for a file that is no longer there.
bool ResultsAreOwnBy(const fs::path& results, const fs::path& dir, const AString& fileName) {
  AString owner, why;
  const int r = ReadResultsOwner(results, owner, why);
  if (r < 0) return false;
  if (r == 0 || owner == fileName) return true;
  std::error_code ec;
  return fs::symlink_status(dir / owner.ToUtf8(), ec).type() == fs::file_type::not_found;
}

// The items of the project block that Open takes: the first of each.
io::CBlock ItemsTakenFromProjectBlock() {
  io::CBlock taken(L"Project");
  taken << io::CBlock_named_value(L"Name", io::CBlock_value(AString()));
  taken << io::CBlock_named_value(L"Version", io::CBlock_value(0LL));
  taken << io::CBlock(L"ProjectVariables");
  taken << io::CBlock(L"Designs");
  return taken;
}

}  // namespace

void PostProjectMessage(IDesktop* desktop, int severity, const AString& project, const AString& text) {
  // The host program's own stderr is no place for a library's messages; it
  // is the last resort when no desktop listens, so nothing goes unsaid.
  if (!PostWindowMessage(desktop, severity, project, text)) std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
}

ResultsFolderClaim ClaimResultsFolder_G(const IProject& project, AString& why) {
  const AString results = GetProjectResultsDirectory(&project);
  if (results.empty()) return ResultsFolderClaim::k_Ours;
  const fs::path folder = NativePath(results);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    const std::string reason = ec ? ec.message() : std::string("a file of that name is in the way");
    why = L"The results folder '" + results + L"' cannot be made: " + AString::FromUtf8(reason) + L".";
    return ResultsFolderClaim::k_Failed;
  }
  AString owner;
  const int r = ReadResultsOwner(folder, owner, why);
  if (r < 0) return ResultsFolderClaim::k_Failed;
  const AString mine = project.GetFileName();
  if (r > 0 && owner == mine) return ResultsFolderClaim::k_Ours;
  if (r > 0) {
    // Also when that file is gone: a copy and the original renamed would
    // otherwise both take the folder over.
    const fs::path other = NativePath(project.GetDirectory()) / owner.ToUtf8();
    const bool there = fs::exists(fs::symlink_status(other, ec));
    why = L"The results folder '" + results + L"' holds the results of the project file '" +
          AString::FromUtf8(other.string()) + (there ? L"'" : L"' (no longer there)") +
          L", not of this project's file '" + ProjectFilePath_G(project) + L"' (both name the project '" +
          project.GetName() + L"'): solving would replace them. Save this project under a new file name: it then "
          L"takes that name and a results folder of its own.";
    return ResultsFolderClaim::k_Taken;
  }
  return WriteResultsOwner(folder, mine, why) ? ResultsFolderClaim::k_Ours : ResultsFolderClaim::k_Failed;
}

bool QuorraProject::Save(const AString& path, AString* error) {
  const std::string target = ResolvedFile(path);
  if (!m_OpenedFile.empty() && target == m_OpenedFile) {
    const std::vector<AString> edited = m_Designs->GetEditedKeptParts();
    if (!edited.empty()) {
      AString parts;
      for (const AString& e : edited) parts += (parts.empty() ? L"" : L", ") + e;
      if (error)
        *error = L"cannot save over '" + path + L"': it holds parts that could not be read and were since edited (" +
                 parts + L"); save the project under a new name to keep that file as it is";
      return false;
    }
  }
  std::error_code ec;
  const fs::path file = fs::absolute(NativePath(path), ec);
  if (ec || file.filename().empty()) {
    if (error) *error = L"cannot save to '" + path + L"': " + AString::FromUtf8(ec ? ec.message() : "no file name");
    return false;
  }
  // A save under another file than the project's own names the project
  // after that file (unless its name already gives that file), so that the
  // results folder, made of the name, is that file's alone.
  const AString ownFile = ProjectFilePath_G(*this);
  const bool otherFile = ownFile.empty() || ResolvedFile(ownFile) != target;
  const AString fileName = AString::FromUtf8(file.filename().string());
  AString name = m_Name;
  if (otherFile && fileName != NameAsPathPart_G(m_Name + L".kproj")) name = AString::FromUtf8(file.stem().string());

  io::CBlock root(L"Project");
  root << io::CBlock_named_value(L"Name", io::CBlock_value(name));
  // A file keeps the newest version whose parts it holds: what a newer
  // version wrote and this one kept is still there.
  root << io::CBlock_named_value(L"Version", io::CBlock_value(std::max(m_FileVersion, k_ProjectFileVersion)));
  if (!m_Designs->Write(root, error)) return false;
  m_Unknown.WriteBack(root);
  if (!io::WriteBlockFile(path, root, error)) return false;
  // The file read keeps the parts that could not be read; a file saved with
  // edits of them holds the edits instead.
  m_Designs->ForgetEditedKeptParts();
  m_Modified = false;

  // The results so far, when they are the project's own, go with it to the
  // new file.
  const AString oldResults = GetProjectResultsDirectory(this);
  const bool oldAreOwn = !oldResults.empty() && fs::is_directory(NativePath(oldResults), ec) &&
                         ResultsAreOwnBy(NativePath(oldResults), NativePath(m_Directory), GetFileName());
  m_Name = name;
  m_Directory = AString::FromUtf8(file.parent_path().string());
  m_FileName = fileName;
  // A saved project has its results folder, where analyses write.
  const AString results = GetProjectResultsDirectory(this);
  const fs::path folder = NativePath(results);
  // Never a folder into itself (a project file saved inside its own results
  // folder, or the other way round).
  const std::string from = ResolvedFile(oldResults) + "/", to = ResolvedFile(results) + "/";
  const bool nested = from.rfind(to, 0) == 0 || to.rfind(from, 0) == 0;
  const bool carry = otherFile && oldAreOwn && !nested;
  const bool fresh = fs::symlink_status(folder, ec).type() == fs::file_type::not_found ||
                     (fs::is_directory(folder, ec) && fs::is_empty(folder, ec));
  if (carry && fresh) {
    fs::copy(NativePath(oldResults), folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    AString why;
    if (ec || !WriteResultsOwner(folder, m_FileName, why)) {
      if (ec) why = AString::FromUtf8(ec.message());
      // Half a copy would pass for whole results: none is better.
      std::error_code ignored;
      fs::remove_all(folder, ignored);
      if (error)
        *error = L"the project was saved to '" + path + L"', but its results could not be copied from '" + oldResults +
                 L"' to '" + results + L"' (" + why + L"); it has no results there";
      return false;
    }
    return true;
  }
  if (carry)
    PostWindowMessage(GetIDesktop(), QuorraMessage::k_Warning, m_Name,
                      L"The results folder '" + results + L"' of '" + path +
                          L"' already held files; they are kept as they were, and the results in '" + oldResults +
                          L"' were not copied there.");
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    const std::string why = ec ? ec.message() : std::string("a file of that name is in the way");
    if (error)
      *error = L"the project was saved to '" + path + L"', but its results folder '" + results +
               L"' cannot be made: " + AString::FromUtf8(why);
    return false;
  }
  // The folder is this file's from now on, unless another file of the
  // folder holds it (a solve then says so).
  AString ignored;
  ClaimResultsFolder_G(*this, ignored);
  return true;
}

int QuorraProject::Open(const AString& path, AString* error) {
  if (m_Designs->GetNumDesigns() != 0) {
    if (error) *error = L"the project already has designs";
    return io::k_BadValue;
  }
  io::CBlock root;
  io::BlockLines lines;
  io::ReadError r = io::ReadBlockFile(path, root, &lines, error);
  if (r != io::k_Read) return r < 0 ? r : io::k_BadValue;
  AString name;
  const io::CBlock_named_value* nv = root.FindNamedValue(L"Name");
  if (root.GetName() != L"Project" || !nv || !nv->GetValue().IsString() || !nv->GetValue().GetString(name)) {
    if (error) *error = L"'" + path + L"' is not a project file";
    return io::k_BadValue;
  }
  std::vector<AString> notes;
  // Files written before versions were stored count as version 0.
  long long version = 0;
  if (const io::CBlock_named_value* v = root.FindNamedValue(L"Version"); v && !v->GetValue().GetInt(version)) {
    if (error) *error = L"'" + path + L"': the file version is damaged";
    return io::k_BadValue;
  }
  if (version > k_ProjectFileVersion)
    notes.push_back(L"'" + path + L"' was written by a newer version (file version " + AString(version) +
                    L", this version reads " + AString(k_ProjectFileVersion) +
                    L"); what this version does not know is kept and written back as it was read, and a save keeps "
                    L"file version " + AString(version) + L".");
  AString why;
  r = m_Designs->Read(root, &why, &lines, &notes);
  if (r < 0) {
    if (error) *error = L"'" + path + L"': " + why;
    return r;
  }
  if (m_Unknown.Keep(root, ItemsTakenFromProjectBlock()))
    for (const AString& note : m_Unknown.Describe(&lines)) notes.push_back(note);
  m_FileVersion = version;
  m_Name = name;
  m_OpenedFile = ResolvedFile(path);
  // The stored name stays the project's, also when the file has another
  // name: its results folder is made of it.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path.ToUtf8()), ec);
  if (!ec) {
    m_Directory = AString(p.parent_path().string());
    m_FileName = AString::FromUtf8(p.filename().string());
  }
  m_Modified = false;
  if (notes.empty()) return r;
  AString all;
  for (const AString& n : notes) {
    PostProjectMessage(GetIDesktop(), QuorraMessage::k_Warning, name, n);
    all += (all.empty() ? L"" : L"\n") + n;
  }
  if (error) *error = all;
  return 1;
}
