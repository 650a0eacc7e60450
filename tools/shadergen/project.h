// The generator's project mode: writes the stage files of a shader project
// into a folder for a reload of the running program, and checks each
// program's stages linked together (stage_check.h).
//
// A project file holds one statement a line (blank lines and lines starting
// with '#' are skipped), paths relative to the project file's folder:
//   library <folder>                    every written program of the library
//                                       in that folder (composed and checked)
//   stage <program> <ext> <file>        one stage text taken as it is; ext is
//                                       vert, tesc, tese, geom, frag or comp
#pragma once

#include <string>

// Writes "_<program>.<ext>" into outputFolder (an existing folder) for every
// stage of the project, then checks each program. Messages go to standard
// error. Returns the exit code: 0 when every file was written and accepted,
// 1 otherwise.
int RunProject(const std::string& projectFile, const std::string& outputFolder);
