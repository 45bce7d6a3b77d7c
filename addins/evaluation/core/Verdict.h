#pragma once

#include <QString>

// Pass when the mean reaches the limit; None when there is no limit or no reading to judge.
enum class Verdict { None, Pass, Fail };

QString verdictName(Verdict verdict);  // "pass", "fail", "" — the command line's words
