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

AString ProjectFilePath_G(const IProject& project) {
  const AString dir = project.GetDirectory();
  if (dir.empty()) return AString();
  return LongFileName::MakeItDirectory(dir) + NameAsPathPart_G(project.GetName() + L".kproj");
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
  QuorraMessage msg(severity, 0, 0, 0, 6, project, AString(), false);
  msg.SetMessageText(text);
  if (!desktop) desktop = GetGlobalIDesktop();
  if (QuorraMessageManager* mm = desktop ? desktop->GetMessageManager() : nullptr) mm->PostQuorraMessage(msg);
  std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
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
  io::CBlock root(L"Project");
  root << io::CBlock_named_value(L"Name", io::CBlock_value(m_Name));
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
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path.ToUtf8()), ec);
  if (ec) {
    if (error) *error = L"the project was saved, but its folder cannot be found: " + AString::FromUtf8(ec.message());
    return false;
  }
  m_Directory = AString(p.parent_path().string());
  // A saved project has its results folder, where analyses write.
  const AString results = GetProjectResultsDirectory(this);
  const std::filesystem::path folder(results.ToUtf8());
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    const std::string why = ec ? ec.message() : std::string("a file of that name is in the way");
    if (error)
      *error = L"the project was saved to '" + path + L"', but its results folder '" + results +
               L"' cannot be made: " + AString::FromUtf8(why);
    return false;
  }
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
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path.ToUtf8()), ec);
  if (!ec) m_Directory = AString(p.parent_path().string());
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
