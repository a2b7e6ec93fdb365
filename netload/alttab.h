// The parser tables of the net-list grammar (netload/alt.grammar), made by
// scripts/lalrgen.py into netload/alttab.cpp. Layout: a state's shifts are
// ldact[ldpact[state] + token] when that target's accessing symbol
// ldchk[target] is the token (ldpact at or below LDNOBASE: no shifts, the
// default action without a look-ahead); gotos are ldact[ldpgo[nt] + state + 1]
// when ldchk of the target is -nt, else the default ldact[ldpgo[nt]];
// lddef gives the rule reduced by default (0 error, -2 the state's list in
// ldexca: (-1, state), (token, action)..., (-2, default); action -1 accepts).
#pragma once
#include <cstdint>

inline constexpr int LDNOBASE = -1000;
inline constexpr int LDERRTOK = 256;  // the error token

extern const int ldnstate;           // states
extern const int ldlast;             // entries of ldact
extern const int ldnexca;            // entries of ldexca
extern const int16_t ldexca[];
extern const int16_t ldact[];
extern const int16_t ldpact[];       // per state
extern const int16_t ldpgo[];        // per nonterminal, 1-based
extern const int16_t ldr1[];         // left side of each rule
extern const int16_t ldr2[];         // length of each rule
extern const int16_t ldchk[];        // accessing symbol of each state
extern const int16_t lddef[];        // default action of each state
extern const int16_t ldsit[];        // situation of each state
extern const char* const ldsittxt[]; // text of each situation, 0 empty
extern const int ldnsit;
