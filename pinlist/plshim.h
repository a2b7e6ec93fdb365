// TEMPORARY SHIM: minimal stand-ins for the console routines (message rows,
// keys, banners, names) that SOLVIK calls, until the console library has
// them. Delete this file and plshim.cpp when they land; plcons.h then
// includes the console headers instead.
#pragma once
#include <cstdio>

#include "platform/dos.h"

int msshow1(Pfile* log, const char* text);
int msshow2(Pfile* log, const char* line1, const char* line2);
int uipollk();
int uigetkey();
void uiflushk();
int rpbanner(Pfile* f, const char* title, const char* name, const char* version,
             const char* years, const char* date, const char* time, const char* filein,
             const char* fileout, const char* logfile, const char* left, const char* right,
             const char* fill, int indent, int width);
int rpdattim(char* date, char* time);
int rptrim(char* text);
int rpwait(int seconds);
int uiforext(char* name, const char* ext);
int uidefext(char* name, const char* ext);
void stquiet();
int stverln(const char* name, const char* version, const char* years, const char* title);
int stlogo(const char* title, const char* release, const char* name, const char* first,
           const char* years);
int uistart(int* lastrow, int msgcol, int* first, int* second, int* third);
int msgetlay(int* lastrow, int* msgcol, int* first, int* second, int* third);
int uihltext(const char* text, int row, int col, int first, int colour);
int uiputr2(const char* text);
