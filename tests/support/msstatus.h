// The test programs' msstatus: it records every text the libraries show, so a
// test can check which status messages appeared and how often.
#pragma once
#include <string>
#include <vector>

#include "boarddb/msstatus.h"

// Every text passed to msstatus since the last msstatclr, in order.
const std::vector<std::string>& msstatlog();
// Forgets the recorded texts.
void msstatclr();
// How many times text was shown since the last msstatclr.
int msstatcnt(const std::string& text);
