#pragma once
// Line reader for imported text files (official program's files, income statements,
// cash books, return files of banks).
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

namespace util {

// Reads the next line from the current position, terminator included: the bytes up to and
// including a line feed (so "\r\n" of Windows files and "\n" stay on the line), a carriage
// return not followed by a line feed (old Macintosh files), or a zero byte; or up to the
// end of the file. Record positions counted from the start of the line are therefore those
// of the file. At the end of the file the result is empty, so an empty line in the middle
// or at the end of a file reads as its terminator alone ("\r\n"), never as "".
std::string LELINHA(std::FILE* file);
std::string LELINHA(std::istream& in);

// The lines of a whole text file without their terminators ("\r\n" or "\n"); false, with
// `error` set to an errno value, when the file cannot be opened or read.
bool read_all_lines(const std::string& path, std::vector<std::string>& lines, int& error);

}  // namespace util
