#include "host/appframe/Project.h"

#include <filesystem>

#include "host/appframe/DesignBase.h"
#include "host/appframe/DesignManager.h"
#include "host/plinth/BlockText.h"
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

bool QuorraProject::SaveProject() {
  if (m_Directory.empty()) return false;
  AString dir = m_Directory;
  if (!dir.EndsWith(L"/")) dir += L"/";
  return Save(dir + m_Name + L".kproj");
}

bool QuorraProject::Save(const AString& path, AString* error) {
  io::CBlock root(L"Project");
  root << io::CBlock_named_value(L"Name", io::CBlock_value(m_Name));
  if (!m_Designs->Write(root, error)) return false;
  if (!io::WriteBlockFile(path, root, error)) return false;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path.ToUtf8()), ec);
  if (!ec) m_Directory = AString(p.parent_path().string());
  // A saved project has its results folder, where analyses write.
  if (!ec) std::filesystem::create_directories(p.parent_path() / (m_Name.ToUtf8() + ".kresults"), ec);
  m_Modified = false;
  return true;
}

int QuorraProject::Open(const AString& path, AString* error) {
  if (m_Designs->GetNumDesigns() != 0) {
    if (error) *error = L"the project already has designs";
    return io::k_BadValue;
  }
  io::CBlock root;
  io::ReadError r = io::ReadBlockFile(path, root, error);
  if (r != io::k_Read) return r < 0 ? r : io::k_BadValue;
  AString name;
  const io::CBlock_named_value* nv = root.FindNamedValue(L"Name");
  if (root.GetName() != L"Project" || !nv || !nv->GetValue().IsString() || !nv->GetValue().GetString(name)) {
    if (error) *error = L"'" + path + L"' is not a project file";
    return io::k_BadValue;
  }
  r = m_Designs->Read(root, error);
  if (r < 0) return r;
  m_Name = name;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path.ToUtf8()), ec);
  if (!ec) m_Directory = AString(p.parent_path().string());
  m_Modified = false;
  return r;
}
