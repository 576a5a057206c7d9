// Turns a recorded run (a record made with -record FILE and its position
// track FILE.pos) back into a run script, the text tests/replay/ holds:
//   replayscript [--scale S] [-o SCRIPT] RECORD
// S is the device pixels of one GUI unit (2, the headless phone's). Without -o
// the script goes to the standard output. A script becomes a record by playing
// it: game --input SCRIPT -record FILE.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "RecordScript.h"

int main(int argc, char** argv) {
    const char* usage = "usage: replayscript [--scale S] [-o SCRIPT] RECORD\n";
    double scale = 2.0;
    std::string record, output;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            scale = strtod(argv[++i], &end);
            if (*end) return fprintf(stderr, "replayscript: --scale needs a number\n%s", usage), 2;
        } else if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (record.empty() && !a.empty() && a[0] != '-') {
            record = a;
        } else {
            return fprintf(stderr, "%s", usage), 2;
        }
    }
    if (record.empty()) return fprintf(stderr, "%s", usage), 2;
    std::string script, error;
    if (!replayscript::RecordToScript(record, scale, &script, &error)) {
        fprintf(stderr, "replayscript: %s\n", error.c_str());
        return 1;
    }
    script = "# recorded run " + record + "\n" + script;
    if (output.empty()) {
        fputs(script.c_str(), stdout);
        return 0;
    }
    std::ofstream out(output, std::ios::binary);
    out << script;
    out.close();
    if (!out) return fprintf(stderr, "replayscript: cannot write %s\n", output.c_str()), 1;
    return 0;
}
