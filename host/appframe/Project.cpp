#include "host/appframe/Project.h"

#include "host/viewkit/Desktop.h"

QuorraProject::QuorraProject(const AString& name, const AString& directory, IDesktop* desktop)
    : m_Name(name), m_Directory(directory), m_Desktop(desktop) {
  m_Executor.SetModifiedCallback([this] { m_Modified = true; });
}

QuorraProject::~QuorraProject() { m_Executor.ClearHistory(); }

IDesktop* QuorraProject::GetIDesktop() const { return m_Desktop ? m_Desktop : GetGlobalIDesktop(); }
