/*
 * Keeps a project's designs and its variables, and turns designs into blocks and back for saving,
 * opening, copying and pasting. Writing goes through WriteDesignBlock and reading through
 * ReadDesignBlock, so files and pasted text take the same path. After a read, NoteWhatIsNotTaken
 * compares the block with what the new design would write and collects the rest, which goes into
 * m_Unknown under the design's address and is added again at the next write. Entries of m_Unknown
 * therefore have to go when their design leaves. The project variables have to be in place before
 * a design is read.
 */
#include "host/appframe/DesignManager.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "host/appframe/DesignBase.h"
#include "host/appframe/FactoryBase.h"
#include "host/appframe/KeptModuleBlocks.h"
#include "host/appframe/Project.h"
#include "host/plinth/QuorraMessage.h"
#include "host/viewkit/Desktop.h"

CDesignManager::CDesignManager(IProject* project, IDesktop* desktop) : m_Project(project), m_Desktop(desktop) {}

CDesignManager::~CDesignManager() { Clear(); }

// The entries of m_Unknown are keyed by design address, so they go before the designs do. The
// project variables stay as they are.
void CDesignManager::Clear() {
  m_Unknown.clear();
  // Last added first: a later design may have been made from an earlier one.
  while (!m_Designs.empty()) m_Designs.pop_back();
}

IDesktop* CDesignManager::GetIDesktop() const { return m_Desktop ? m_Desktop : GetGlobalIDesktop(); }

// Appends to `out` without clearing it. The designs stay owned by the manager.
void CDesignManager::GetDesigns(std::vector<DesignBase*>& out) const {
  for (const auto& d : m_Designs) out.push_back(d.get());
}

DesignBase* CDesignManager::FindDesign(const AString& name) const {
  for (const auto& d : m_Designs)
    if (d->GetName() == name) return d.get();
  return nullptr;
}

DesignBase* CDesignManager::AddDesign(std::unique_ptr<DesignBase> design) {
  // Names are checked on entry, because FindDesign returns the first match and a second design of
  // the same name could not be reached through it.
  if (!design || design->GetName().empty() || FindDesign(design->GetName())) return nullptr;
  m_Designs.push_back(std::move(design));
  // The pointer is to the design and not to its slot in the vector, so it stays valid when
  // m_Designs grows.
  return m_Designs.back().get();
}

std::unique_ptr<DesignBase> CDesignManager::RemoveDesign(DesignBase* design) {
  auto it = std::find_if(m_Designs.begin(), m_Designs.end(), [&](const auto& d) { return d.get() == design; });
  if (it == m_Designs.end()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the design the caller is to receive.
  std::unique_ptr<DesignBase> out = std::move(*it);
  m_Designs.erase(it);
  // An entry left behind would be picked up by a later design that happened to be allocated at the
  // same address.
  m_Unknown.erase(design);
  return out;
}

IDesignInstance* CDesignManager::InsertDesign(const AString& typeName) {
  IDesktop* desktop = GetIDesktop();
  if (!desktop || typeName.empty()) return nullptr;
  // One free name serves both the design and its first instance.
  const AString name = GetUniqueDesignName(L"Design");
  for (IFactory* f : desktop->GetFactories()) {
    auto* factory = dynamic_cast<FactoryBase*>(f);
    if (!factory) continue;
    std::unique_ptr<DesignBase> design = factory->CreateDesign(m_Project, name);
    // What a factory makes is known only once it is made, so a design of another type is destroyed
    // here and the next factory is asked.
    if (!design || design->GetDesignTypeName() != typeName) continue;
    DesignBase* added = AddDesign(std::move(design));
    if (!added) return nullptr;
    return added->AddInstance(added->CreateDesignInstance(name));
  }
  return nullptr;
}

// Counting starts at 1 and not at the number that was cut off: when "Filter12" is taken, the first
// candidate is "Filter1". The loop ends because the manager holds a finite number of designs.
AString CDesignManager::GetUniqueDesignName(const AString& base) const {
  AString stem = base.empty() ? AString(L"Design") : base;
  if (!FindDesign(stem)) return stem;
  // Drop trailing digits so that "Design1" continues as "Design2".
  int end = stem.GetLength();
  while (end > 0 && stem[static_cast<size_t>(end - 1)] >= L'0' && stem[static_cast<size_t>(end - 1)] <= L'9') --end;
  // A name made only of digits keeps them all as its prefix: "12", when taken, is tried as "121"
  // next.
  AString prefix = end > 0 ? stem.Left(end) : stem;
  for (int i = 1;; ++i) {
    AString candidate = prefix + AString(i);
    if (!FindDesign(candidate)) return candidate;
  }
}

bool CDesignManager::WriteDesignBlock(const DesignBase& design, io::CBlock& out, ReadMethod method,
                                      AString* error) const {
  // Built in a local block and moved to `out` at the end, so a design that fails to write leaves
  // `out` untouched.
  io::CBlock block(L"Design");
  block << io::CBlock_named_value(L"Product", io::CBlock_value(design.GetProductName()));
  if (!design.WriteItem(block, true, CDataExchangeContext(method))) {
    if (error) *error = L"design '" + design.GetName() + L"' could not be written";
    return false;
  }
  // Kept items are added after the design has written its own. While a design is being read it has
  // no entry here yet, so NoteWhatIsNotTaken gets only what the design itself writes.
  if (const auto it = m_Unknown.find(&design); it != m_Unknown.end()) it->second.WriteBack(block);
  out = std::move(block);
  return true;
}

std::unique_ptr<DesignBase> CDesignManager::ReadDesignBlock(const io::CBlock& block, ReadMethod method,
                                                            IDesignManagerPasteContext* pasteContext, AString* error,
                                                            io::ReadError* result) {
  // Sets both outputs, either of which may be null, and gives the null design that every failing
  // path returns.
  auto fail = [&](const AString& why, io::ReadError r) -> std::unique_ptr<DesignBase> {
    if (error) *error = why;
    if (result) *result = r;
    return nullptr;
  };
  AString product;
  const io::CBlock_named_value* pv = block.FindNamedValue(L"Product");
  if (!pv || !pv->GetValue().IsString() || !pv->GetValue().GetString(product))
    return fail(L"a design block names no product", io::k_BadValue);
  FactoryBase* factory = dynamic_cast<FactoryBase*>(GetIDesktop()->FindFactory(product));
  if (!factory) return fail(L"no product '" + product + L"' is registered to read its design", io::k_BadValue);
  // The name is a placeholder. The design is not in m_Designs yet, so it cannot clash with one
  // there.
  std::unique_ptr<DesignBase> design = factory->CreateDesign(m_Project, AString(L"Design"));
  if (!design) return fail(L"product '" + product + L"' made no design", io::k_BadValue);
  io::ReadError r = design->ReadItem(block, CDataExchangeContext(method), pasteContext);
  if (result) *result = r;
  // Only negative results are failures. A result of 1, something left out, still yields the
  // design, and `result` carries the 1 to Read.
  if (r < 0) {
    AString name;
    // The name for the error text is taken from the block, since the design may have failed before
    // it took its own.
    if (const io::CBlock_named_value* nv = block.FindNamedValue(L"Name")) nv->GetValue().GetString(name);
    return fail(L"design '" + name + L"' could not be read (error " + AString(r) + L")", r);
  }
  return design;
}

// Stops at the first design that does not write. By then projectBlock already holds the variables
// but no "Designs" block, so after false it is incomplete.
bool CDesignManager::Write(io::CBlock& projectBlock, AString* error) const {
  m_ProjectVars.Write(projectBlock, L"ProjectVariables");
  io::CBlock designs(L"Designs");
  for (const auto& d : m_Designs) {
    io::CBlock b;
    if (!WriteDesignBlock(*d, b, kReadMethodProject, error)) return false;
    designs << std::move(b);
  }
  projectBlock << std::move(designs);
  return true;
}

namespace {

AString Where(const io::BlockLines* lines, const io::CBlock* block) {
  const std::uint32_t line = lines && block ? io::LineOfBlock_G(*lines, block) : 0;
  return line ? L" (line " + AString(static_cast<int>(line)) + L")" : AString();
}

}  // namespace

// Gathers notes from three sources: module blocks kept whole, items left over inside parts that
// did read, and items of the design block itself. The last are found by writing the design again
// and comparing that with `read`, so this has to run before the design gets its entry in
// m_Unknown.
bool CDesignManager::NoteWhatIsNotTaken(const DesignBase& d, const io::CBlock& read, const io::BlockLines* lines,
                                        std::vector<AString>& said, CKeptItems& keep) const {
  const size_t before = said.size();
  const AString design = L"Design '" + d.GetName() + L"': ";
  auto blockOf = [&](const AString& name, const DesignInstanceBase* instance, const io::CBlock* source) {
    return design + L"block '" + name + L"'" + Where(lines, source) +
           (instance ? L" of instance '" + instance->GetName() + L"'" : AString());
  };
  const wchar_t* const kept = L" It is kept as it was read and written back unchanged when the project is saved.";
  for (const KeptModuleBlock& k : GetKeptModuleBlocks_G(d)) {
    // A block with several items that did not read says each on its line.
    for (const AString& problem : k.problems)
      said.push_back(blockOf(k.module, k.instance, k.source) + L" could not be read whole: " + problem +
                     L". The rest of the block is read, and the block is kept as it was read and written back "
                     L"unchanged when the project is saved.");
    // Blocks with a list of problems have had one note for each. Only a block without such a list
    // gets the single note below.
    if (!k.problems.empty()) continue;
    AString why = k.why.empty() ? L"error " + AString(static_cast<int>(k.result)) : k.why;
    said.push_back(blockOf(k.module, k.instance, k.source) + L" could not be read: " + why + kept);
  }
  // Inside the parts that read: what their readers did not take.
  for (const KeptPartItems& p : GetKeptPartItems_G(d)) {
    for (const AString& note : p.items.Describe(lines))
      said.push_back(blockOf(p.part, p.instance, p.source) + L": " + note);
    for (const ModuleReadNote& n : p.notes)
      said.push_back(blockOf(p.part, p.instance, p.source) + L": " +
                     (n.where.empty() ? AString() : n.where + Where(lines, n.block) + L": ") + n.text);
  }
  // What the design does not take is kept as it was read.
  io::CBlock written;
  if (WriteDesignBlock(d, written, kReadMethodProject)) {
    // The solution manager writes its block only when it has something;
    // the first one is read all the same.
    if (read.FindBlock(L"SolutionManager") && !written.FindBlock(L"SolutionManager"))
      written << io::CBlock(L"SolutionManager");
    if (keep.Keep(read, written))
      for (const AString& note : keep.Describe(lines)) said.push_back(design + note);
  }
  // `said` gathers the notes of several designs, so only growth during this call counts.
  return said.size() != before;
}

// Works on local lists and touches m_Designs only after every design has read, so a failure leaves
// the manager with the designs and variables it had.
io::ReadError CDesignManager::Read(const io::CBlock& projectBlock, AString* error, const io::BlockLines* lines,
                                   std::vector<AString>* notes) {
  CVariableList vars;
  if (vars.Read(projectBlock, L"ProjectVariables") < 0) {
    if (error) *error = L"the project variables are damaged" + Where(lines, projectBlock.FindBlock(L"ProjectVariables"));
    return io::k_BadValue;
  }
  // The variables are needed while the designs read their values.
  CVariableList previous = m_ProjectVars;
  m_ProjectVars = vars;
  std::vector<std::unique_ptr<DesignBase>> read;
  // Runs parallel to `read`: one entry for each design, empty or not, so that the same index fits
  // both.
  std::vector<CKeptItems> unknown;
  std::vector<AString> said;
  io::ReadError whole = io::k_Read;
  if (const io::CBlock* designs = projectBlock.FindBlock(L"Designs")) {
    for (const auto& item : *designs) {
      const io::CBlock* b = item->AsBlock();
      io::ReadError r = io::k_BadValue;
      std::unique_ptr<DesignBase> d =
          b ? ReadDesignBlock(*b, kReadMethodProject, nullptr, error, &r) : nullptr;
      if (!b && error) *error = L"the designs block holds an item that is not a design";
      // Adds the line to the text ReadDesignBlock has just put in `error`.
      if (!d && b && error) *error += Where(lines, b);
      // Designs read so far are not in m_Designs yet, so a name has to be compared with both
      // lists.
      bool clash = d && (FindDesign(d->GetName()) ||
                         std::any_of(read.begin(), read.end(), [&](const auto& x) { return x->GetName() == d->GetName(); }));
      if (!d || clash) {
        if (clash && error) *error = L"two designs are named '" + d->GetName() + L"'" + Where(lines, b);
        // Designs read so far go again before the variables are put back.
        while (!read.empty()) read.pop_back();
        d.reset();
        m_ProjectVars = previous;
        return io::k_BadValue;
      }
      if (r == 1) whole = 1;
      CKeptItems keep;
      if (NoteWhatIsNotTaken(*d, *b, lines, said, keep)) {
        whole = 1;
      } else if (r == 1) {
        // Left out by a part that does not say what (the product's data, the
        // solutions): the answer still says so.
        said.push_back(L"Design '" + d->GetName() + L"'" + Where(lines, b) +
                       L" was read with something left out of the product's data or its solutions; a save may not "
                       L"write back what was left out.");
      }
      unknown.push_back(std::move(keep));
      read.push_back(std::move(d));
    }
  }
  for (size_t i = 0; i < read.size(); ++i) {
    // The address is taken before the next line moves the pointer away and leaves read[i] null.
    // The design itself does not move, so the key stays right.
    if (!unknown[i].empty()) m_Unknown[read[i].get()] = std::move(unknown[i]);
    m_Designs.push_back(std::move(read[i]));
  }
  if (notes) notes->insert(notes->end(), said.begin(), said.end());
  return whole;
}

std::vector<AString> CDesignManager::GetEditedKeptParts() const {
  std::vector<AString> out;
  for (const auto& d : m_Designs)
    for (const AString& module : GetEditedKeptModules_G(*d)) out.push_back(L"'" + d->GetName() + L"' (" + module + L")");
  return out;
}

bool CDesignManager::WriteDesignInstance(const IDesignInstance* instance, io::CBlock& block, bool asCopy) const {
  const DesignBase* design = instance ? dynamic_cast<const DesignBase*>(instance->GetIDesign()) : nullptr;
  if (!design) return false;
  bool mine = false;
  // The design is compared by address, so one that belongs to another manager is refused even if
  // its name matches.
  for (const auto& d : m_Designs) mine = mine || d.get() == design;
  return mine && WriteDesignBlock(*design, block, asCopy ? kReadMethodCopy : kReadMethodProject);
}

AString CDesignManager::CopyDesign(const DesignBase& design, AString* error) const {
  io::CBlock b;
  if (!WriteDesignBlock(design, b, kReadMethodCopy, error)) return AString();
  return b.Pack();
}

// Reads with a paste context, which supplies a free name, and adds the design only after it has
// read whole enough to stand. Warnings are posted after the design is added, so a failed paste
// posts none.
DesignBase* CDesignManager::PasteDesign(const AString& packed, AString* error, std::vector<AString>* notes) {
  io::CBlock block;
  AString why;
  if (io::CBlock::Unpack(packed, block, &why) != io::k_Read) {
    if (error) *error = L"the pasted text is not a design block: " + why;
    return nullptr;
  }
  CDesignPasteContext context(this);
  std::unique_ptr<DesignBase> d = ReadDesignBlock(block, kReadMethodPaste, &context, error);
  if (!d) return nullptr;
  // The pasted design keeps what it does not take, as a design opened does,
  // and a later copy or save writes it back; the user is told what it is.
  std::vector<AString> said;
  CKeptItems keep;
  // Pasted text has no file lines, so the notes carry no line numbers. The call comes before
  // AddDesign because `d` is moved from there.
  NoteWhatIsNotTaken(*d, block, nullptr, said, keep);
  DesignBase* added = AddDesign(std::move(d));
  if (!added) {
    if (error) *error = L"the pasted design could not be added";
    return nullptr;
  }
  if (!keep.empty()) m_Unknown[added] = std::move(keep);
  for (const AString& n : said) {
    const AString text = L"Pasted design: " + n;
    PostProjectMessage(GetIDesktop(), QuorraMessage::k_Warning, m_Project ? m_Project->GetName() : AString(), text);
    if (notes) notes->push_back(text);
  }
  return added;
}

AString CDesignPasteContext::GetPastedDesignName(const AString& storedName) {
  return m_Manager ? m_Manager->GetUniqueDesignName(storedName) : storedName;
}

void CDesignManager::ForgetEditedKeptParts() {
  for (const auto& d : m_Designs) ForgetEditedKeptModules_G(*d);
}
