#pragma once

// The base of every table cell class. A cell class adds no state; it
// supplies three static functions that KX9TableView calls:
//   create()     a new autoreleased cell;
//   populate(node, row, size, row colour, text colour, row background,
//            columns, inset)
//                builds the labels of a fresh node (a new cell, or a
//                table's header layer) and ends with decorateTableRow;
//   refresh(same arguments)
//                sets the texts and colours of a reused cell's labels and
//                ends with updateTableRow.
// Both take the row as a DefinitionBase and convert it to their row class
// by reference, which throws std::bad_cast for a row of another class.
//
// Threads: main thread only.

#include "framework/CCTableViewCell.h"

class CellBase : public cocos2d::extension::CCTableViewCell {};
