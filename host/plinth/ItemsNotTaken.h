// What a reader did not take from a block it read, so that nothing a file
// held is lost without a word. The reader's own write, made right after the
// read, tells what it takes: the first items of each name and kind, as many
// as it writes. Every other item is named, kept as it was read and written
// back at the end of the block the reader writes.
//
//   io::CBlock written(L"Setup");
//   setup.Write(written);                        // right after setup.Read(read)
//   CKeptItems kept;
//   if (kept.Keep(read, written))
//     for (const AString& note : kept.Describe(&lines)) Say(L"Setup 'S1': " + note);
//   ...
//   io::CBlock out(L"Setup");
//   setup.Write(out);
//   kept.WriteBack(out);                         // what the file held, unchanged
//
// Each level keeps what is not taken at its own level only: a block that the
// reader takes is not looked into (its reader does that for its own items).
#pragma once

#include <cstdint>
#include <vector>

#include "host/plinth/AString.h"
#include "host/plinth/Block.h"
#include "host/plinth/BlockLines.h"

// An item of a block read that its reader did not take: one whose name is
// not written at all (`k_Unknown`), one of a kind other than the items
// written under its name (`k_OtherKind`: a block where a value is read), or
// one that comes again after those the reader takes (`k_Again`).
struct ItemNotTaken {
  enum Why { k_Unknown, k_OtherKind, k_Again };
  const io::CBlock_item* item;
  Why why;
  // Which item of its name and kind it is in the block read (2: the second).
  int occurrence;
  // The kind of the items written under its name (for k_OtherKind).
  io::CBlock_item::ItemType writtenKind;
  // How many items of its name and kind the reader takes (for k_Again).
  int taken = 1;
};

// The items of `read` that a reader writing `written` does not take, in order.
std::vector<ItemNotTaken> ItemsNotTaken_G(const io::CBlock& read, const io::CBlock& written);

// A note about one ("'Name' is given again (the 2nd value of that name) ..."),
// naming its line when it is a block of `lines` (may be null); it says the
// item is kept and written back as it was read.
AString DescribeItemNotTaken_G(const ItemNotTaken& item, const io::BlockLines* lines);

// "1st", "2nd", "3rd", "4th", ..., "11th", "21st": an item's place in its
// block, as the notes on what was not read name it.
AString Ordinal_G(long n);

// Copies of the items a reader did not take, with what to say of each.
// Copies are deep; the object does not refer to the block read except to
// look its lines up in Describe.
class CKeptItems {
public:
  // Replaces what was kept by copies of the items of `read` that a reader
  // writing `written` does not take. True when there is any.
  bool Keep(const io::CBlock& read, const io::CBlock& written);
  // Appends a copy of each kept item to `out`, in the order they were read.
  void WriteBack(io::CBlock& out) const;
  // One note per kept item (DescribeItemNotTaken_G). `lines` (may be null) is
  // searched with the blocks of the block read, so it names lines only while
  // that block lives unmoved; after that pass null.
  std::vector<AString> Describe(const io::BlockLines* lines) const;
  bool empty() const { return m_Notes.empty(); }
  size_t size() const { return m_Notes.size(); }
  void clear();

private:
  struct Note {
    ItemNotTaken::Why why;
    int occurrence;
    io::CBlock_item::ItemType writtenKind;
    int taken;
    const io::CBlock* source;  // the block read, for its line; never dereferenced
  };
  io::CBlock m_Items;  // the copies, in order
  std::vector<Note> m_Notes;
};
