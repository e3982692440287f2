#pragma once

#include <QString>

#include <initializer_list>
#include <span>

// The named, translatable messages of the program. Each has an identifier
// ("rsbackupdone"), a Finnish default and a current text; the translation
// set-up at start replaces current texts from the catalogue, whose entries
// are keyed "mainform." + identifier.
struct TMessageDef {
  const char* id;
  const char* finnish;
};

// Every message, in the order of the table (MessageTable.cpp).
std::span<const TMessageDef> AllMessages();

// The current text of a message. An identifier missing from the table
// returns the identifier itself, visible but harmless; a test checks that
// every identifier the sources use is in the table.
QString Msg(const char* id);
QString Msg(const QString& id);

// The Finnish default of a message ("" for an unknown identifier).
QString MsgDefault(const QString& id);

// Replaces the current text of one message (the translation set-up).
void SetMessageText(const QString& id, const QString& text);
// Puts every message back to its Finnish default.
void ResetMessages();

// Fills a message pattern: each "%s" or "%d" takes the next argument in
// order; "%%" gives "%". Arguments left over are ignored, missing ones give "".
QString Fmt(const QString& pattern, std::initializer_list<QString> args);
