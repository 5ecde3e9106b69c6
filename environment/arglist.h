// ArgList: the program's argument vector as main() received it, with single-letter option
// lookup. It neither copies nor owns the strings.
#ifndef ZRX_ENVIRONMENT_ARGLIST_H
#define ZRX_ENVIRONMENT_ARGLIST_H

class ArgList {
    int argc;
    char** argv;

public:
    ArgList(int argc, char** argv) : argc(argc), argv(argv) {}

    int argCount() const { return argc; }
    char** argVector() const { return argv; }
    // Some argument after the program name is "-" followed by the letter (either case).
    bool argGiven(char letter) const;
    // The value of the n-th (from 0) occurrence of the option: the rest of the word, else the
    // next word unless it begins with "-"; null when there is none.
    const char* argValue(char letter, int n = 0) const;
};

#endif
