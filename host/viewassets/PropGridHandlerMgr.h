// CPropGridHandlerMgr: value-and-unit editing in grid rows. Each row that has
// a handler shows a value in one text cell and its unit in a combo cell of
// the units of one unit kind; an edit of either is normalised, and the row's
// value is read back as a host Value.
//
//   CPropGridHandlerMgr handlers(&grid, project, instance);
//   handlers.AddHandler(row, 3, 4, Units::kTemperature, Value(L"22cel", 90));
//   grid.UserEditCell(row, 3, L"30");          // the dialog passes it on:
//   handlers.HandlePropertyControlEdits(row, 3);
//   Value v; AString error;
//   handlers.GetValue(row, v, error);           // "30cel"
//
// A row may instead hold a button property: its cell shows the client's
// text, and the dialog passes the grid's button event on to the manager,
// which lets the client choose and shows the choice. The dialog reads the
// chosen data from the client when it applies (on OK, in its own command).
//
//   handlers.AddButtonHandler(row, 1, std::make_shared<CBoundaryMaterialButtonClient>(design, L"copper"));
//   // GRID_EVENT_BUTTON_CLICKED (row, col):
//   handlers.HandleButtonClick(row, col);       // the cell shows the pick
//
// Handlers are kept by row index: a caller that moves rows (sorting) adds
// them again for the new order.
#pragma once

#include <map>
#include <memory>

#include "host/mfc/QuorraGrid.h"
#include "host/plinth/Value.h"

class IButtonPropClient;
class IDesignInstance;
class IProject;

class CPropGridHandlerMgr {
public:
  // The grid is borrowed.
  CPropGridHandlerMgr(CQuorraGrid* grid, IProject* project, IDesignInstance* instance)
      : m_Grid(grid), m_Project(project), m_Instance(instance) {}

  // Adds (or replaces) the handler of `row` and shows `value` in its cells.
  void AddHandler(long row, int valueCol, int unitCol, int unitKind, const Value& value);
  // Makes (row, col) a button showing the client's text (the row's value
  // handler, if any, goes); a null client leaves the row without a handler.
  // The client sees the press as one of the property `name`.
  void AddButtonHandler(long row, int col, std::shared_ptr<IButtonPropClient> client, const AString& name = AString());
  void RemoveHandler(long row) {
    m_Handlers.erase(row);
    m_Buttons.erase(row);
  }
  void RemoveAllHandlers() {
    m_Handlers.clear();
    m_Buttons.clear();
  }
  // Whether the row has a value handler (a button row has none).
  bool HasHandler(long row) const { return m_Handlers.count(row) != 0; }
  // The client of a button row, or null.
  IButtonPropClient* GetButtonClient(long row) const;
  // A press of a button cell: the client lets the user choose; the choice is
  // shown in the cell and answers true. A cancel, or a cell that is not a
  // handled button, answers false and changes nothing.
  bool HandleButtonClick(long row, int col);
  // An edited cell of a row with a handler: the pair is read and shown again
  // (a text with its own unit moves the unit into the unit cell). False when
  // the row has no handler or the text is no value of the kind.
  bool HandlePropertyControlEdits(long row, int col);
  // The row's value; false (out unchanged, `error` set) without a handler, or
  // for a text that is no value of the handler's kind.
  bool GetValue(long row, Value& out, AString& error) const;

private:
  struct Handler {
    int valueCol, unitCol, unitKind;
  };
  void Show(long row, const Handler& h, const Value& value);

  CQuorraGrid* m_Grid;
  IProject* m_Project;
  IDesignInstance* m_Instance;
  std::map<long, Handler> m_Handlers;
  struct Button {
    int col;
    std::shared_ptr<IButtonPropClient> client;
    AString name;
  };
  void ShowButton(long row, const Button& b);
  std::map<long, Button> m_Buttons;
};
