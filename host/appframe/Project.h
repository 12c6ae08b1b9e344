// IProject: a project as commands and modules see it.
//
// A project has a name and a folder, runs every edit through its command
// executor (ExecuteCommand, Undo, Redo) and tells its modules about every
// command. Designs add their modules when they are made and remove them when
// they go.
//
//   QuorraProject project(L"Demo", L"/tmp/demo");
//   project.AddModule(&boundaryModule);
//   if (!project.ExecuteCommand(std::make_unique<CAddPortCmd>(&project, ...)))
//     print(project.GetCommandExecutor().GetLastErrorText());
//   project.Undo();
//   project.Save(L"/tmp/demo/Demo.kproj");           // the project file
//   QuorraProject back(L"Demo");
//   back.Open(L"/tmp/demo/Demo.kproj");              // designs made by their factories
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/ItemsNotTaken.h"
#include "host/plinth/Material.h"
#include "host/viewkit/CommandExecutor.h"
#include "host/viewkit/ProjectModule.h"

class IDesignMgr;
class IDesktop;
class CDesignManager;

class IProject {
public:
  virtual ~IProject() = default;
  virtual AString GetName() const = 0;
  // The folder the project file lives in (empty until saved).
  virtual AString GetDirectory() const = 0;
  // The name of the project's file in that folder: the file it was opened
  // from or last saved to; for a project never saved or opened, its name made
  // a file name with ".kproj" (NameAsPathPart_G).
  virtual AString GetFileName() const;
  virtual IDesktop* GetIDesktop() const = 0;

  // The executor (see CommandExecutor.h for order, ownership and failures).
  virtual QuorraCommandExecutor& GetCommandExecutor() = 0;
  virtual bool ExecuteCommand(std::unique_ptr<QuorraCommand> cmd) = 0;
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;

  // Modules told about commands (not owned).
  virtual void AddModule(IProjectModule* module) = 0;
  virtual void RemoveModule(IProjectModule* module) = 0;

  // Set by every command done, undone or redone; cleared when saved.
  virtual bool IsModified() const = 0;
  virtual void SetModified(bool modified) = 0;

  // The project's designs and project variables; null for a project that
  // keeps none.
  virtual IDesignMgr* GetDesignMgr() const { return nullptr; }

  // Whether the project has edits to save (the argument is the host's kind
  // of check; every kind asks the same here).
  virtual bool NeedsSaving(int kind) const { return IsModified(); }
  // Whether saving asks the user first (a project never saved does).
  virtual bool MustConfirmSave() const { return true; }
  // Saves to the project's file; false when it cannot.
  virtual bool SaveProject() { return false; }
  // The project's materials; null for a project that keeps none.
  virtual CMaterialManager* GetMaterialManager() { return nullptr; }
  // Brings a material of the desktop's library into the project (kept when
  // present); false when the project keeps no materials or the name is empty.
  virtual bool BringMaterialIntoProject(const AString& name) {
    CMaterialManager* materials = GetMaterialManager();
    if (!materials || name.empty()) return false;
    materials->AddMaterial(name);
    return true;
  }
};

// The project's file: "<folder>/<file name>" (GetFileName: the file it was
// opened from or saved to, else "<name>.kproj", its name made a path part, as
// a name with '/' or '%' is no file name as it stands). Empty when the
// project has no folder yet (never saved).
AString ProjectFilePath_G(const IProject& project);

// The results folder (GetProjectResultsDirectory) holds the results of one
// project file. It records which in its file "%owner" (a name no design's
// folder can have, NameAsPathPart_G writes '%' as "%25"): a block
// "ResultsOwner" with "ProjectFile", the name of that project file in the
// same folder. The name alone, so that a folder moved with its project file
// keeps its owner.
//
// ClaimResultsFolder_G makes the project's results folder when it is
// missing and records the project's file as its owner when it has none. The
// record is made whole and only where there is none, then read back, so of
// two processes that claim one folder at once exactly one gets it, and the
// other is told whose it is. It answers:
//   k_Ours:      the folder is the project's (and nothing to guard when the
//                project has no folder yet);
//   k_Taken:     another project file of the folder owns it (two files that
//                name one project, e.g. one copied with cp), also when that
//                file is no longer there (a copy and the original renamed
//                would both take it over): solving would replace that file's
//                results; `why` says whose they are and what to do (a save
//                under a new file name, which carries the results along when
//                their file is gone);
//   k_Failed:    the folder cannot be made, or its record cannot be read or
//                written; `why` names it and the reason.
inline constexpr const char* k_ResultsOwnerRecord = "%owner";
enum class ResultsFolderClaim { k_Ours, k_Taken, k_Failed };
ResultsFolderClaim ClaimResultsFolder_G(const IProject& project, AString& why);

class QuorraProject : public IProject {
public:
  // A null desktop means the global one.
  explicit QuorraProject(const AString& name, const AString& directory = AString(), IDesktop* desktop = nullptr);
  ~QuorraProject() override;
  QuorraProject(const QuorraProject&) = delete;
  QuorraProject& operator=(const QuorraProject&) = delete;

  AString GetName() const override { return m_Name; }
  // A project renamed has the file its new name gives (GetFileName).
  void SetName(const AString& name) {
    m_Name = name;
    m_FileName.clear();
  }
  AString GetDirectory() const override { return m_Directory; }
  // A project moved to another folder keeps its file name there.
  void SetDirectory(const AString& dir) { m_Directory = dir; }
  AString GetFileName() const override;
  IDesktop* GetIDesktop() const override;

  QuorraCommandExecutor& GetCommandExecutor() override { return m_Executor; }
  bool ExecuteCommand(std::unique_ptr<QuorraCommand> cmd) override { return m_Executor.Execute(std::move(cmd)); }
  bool Undo() override { return m_Executor.Undo(); }
  bool Redo() override { return m_Executor.Redo(); }

  void AddModule(IProjectModule* module) override { m_Executor.AddModule(module); }
  void RemoveModule(IProjectModule* module) override { m_Executor.RemoveModule(module); }

  bool IsModified() const override { return m_Modified; }
  void SetModified(bool modified) override { m_Modified = modified; }

  IDesignMgr* GetDesignMgr() const override;
  CMaterialManager* GetMaterialManager() override { return &m_Materials; }
  CDesignManager& GetDesignManager() { return *m_Designs; }

  // A project with a folder saves to "<folder>/<name>.kproj" without asking.
  bool MustConfirmSave() const override { return m_Directory.empty(); }
  bool SaveProject() override;

  // The project file: a block "Project" with "Name", "Version" (the file
  // version: k_ProjectFileVersion, or the newer version of the file the
  // project was opened from, whose parts it keeps), the project variables and
  // every design (docs/block-format.md). Save writes it (through
  // io::WriteBlockFile: a read-only file is refused, mode and links kept),
  // takes the file's folder as the project's directory, makes the results
  // folder beside it and clears the modified flag; false with `error` when it
  // cannot. A results folder that cannot be made fails the save with the
  // reason (the project file is written then, and the project is no longer
  // modified).
  //
  // A project is named after its file, so that each file has results of its
  // own: saved under another file than its own (ProjectFilePath_G; the first
  // save included), the project takes that file's stem as its name ("copy"
  // for ".../copy.kproj") unless the file is the one its name gives. Saved
  // over its own file, it keeps its name, as Open keeps the stored one (the
  // results folder of a file written under another name stays its own). A
  // save under another file carries the project's results along: the old
  // results folder (when it is the project's own, ClaimResultsFolder_G) is
  // copied, without its owner record, to a temporary folder beside the new
  // one, given the new owner record, written to the disk (all of it, by one
  // sync of its file system once it is whole) and renamed into place when the new one is missing or empty, so
  // that a save stopped at any point, also by a power cut, leaves the new
  // folder missing or whole (the next claim of that folder removes what was
  // left beside it). A new results folder that already holds something, also
  // one filled by another program during the copy, is left as it is, with a
  // warning in the message window, and nothing is copied. A copy that fails
  // removes what it made, nothing else, and fails the save with the reason
  // (the project file is written).
  // Saving over the file the project was opened from is refused
  // while an edit replaced a part that file held but that could not be read
  // (save under a new name: the old file keeps that part).
  //
  // Open reads a file into this project, which must have no designs yet:
  // 0, or 1 when something was not taken whole, or a negative ReadError with
  // `error` and nothing changed. With 1, `error` holds one line per thing to
  // say (also posted to the message window): a file of a newer version, a
  // block that could not be read (which, where and why), or an item that was
  // not read: one this version does not know, one given again (a second
  // "Designs" block, a design's second "Name" or second block of one module)
  // or one of another kind than this version reads under its name (a
  // "Version" block). Nothing is lost: such items are kept and written back
  // as they were read.
  static constexpr long long k_ProjectFileVersion = 1;
  bool Save(const AString& path, AString* error = nullptr);
  int Open(const AString& path, AString* error = nullptr);

private:
  CMaterialManager m_Materials;
  AString m_Name;
  AString m_Directory;
  // The name of the project's file in m_Directory (empty: never saved or
  // opened, see GetFileName).
  AString m_FileName;
  IDesktop* m_Desktop;
  bool m_Modified = false;
  std::unique_ptr<CDesignManager> m_Designs;
  // Items of the project block that Open did not take, kept as read.
  CKeptItems m_Unknown;
  // The version of the file opened (0: new, or written before versions).
  long long m_FileVersion = 0;
  // The file the project was opened from (resolved), empty when new.
  std::string m_OpenedFile;
  // Last member: its commands may refer to the members above while they go.
  QuorraCommandExecutor m_Executor;
};

// Posts a message about a project to the desktop's message window (null: the
// global desktop); to standard error only when there is no message window.
void PostProjectMessage(IDesktop* desktop, int severity, const AString& project, const AString& text);

// How the results code writes to the disk what it made, each given open as
// `fd` with its path: syncfs(2) of the file system of a save's results copy
// (given its folder, once every file of the copy is written and before it
// takes its place), and fsync(2) of a folder an owner record was made in and
// of the new folder's parent once the copy is renamed. Tests may set another
// (empty: the system's again), to see what is synced when or to make a sync
// fail (-1 with errno set).
void SetResultsCopySyncForTesting(std::function<int(int fd, const std::string& path)> sync);

// Called with the path of the lock a results copy holds while it copies
// ("<new folder>%lock") each time a save or a claim has opened that file and
// is about to lock it. Tests may set it (empty: nothing is called) to act as
// another process there: one that lets go of the lock and removes its file,
// or takes the name anew.
void SetCopyLockOpenedForTesting(std::function<void(const std::string& path)> opened);
