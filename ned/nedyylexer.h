// The NED scanner that feeds the NED grammar. nedyylex() returns the next token code (0 at the
// end of the input) and sets the token's region in nedyylloc; the token's text is never passed on,
// the parser fetches it from the source buffer by region. There is one scanner per process.
#ifndef ZRX_NED_NEDYYLEXER_H
#define ZRX_NED_NEDYYLEXER_H

#include <cstddef>

// Starts scanning a copy of text at line 1, column 0, in the normal state, CHANATTRNAME off;
// false when the text is too long for the scanner.
bool nedLexerStart(const char* text, size_t length);
// Releases the copy made by nedLexerStart.
void nedLexerFinish();

// The line of the scanner's current position: where the last token read ends.
int nedLexerCurrentLine();

// While on, the words delay, error and datarate scan as CHANATTRNAME instead of NAME.
void nedLexerSetChanAttrName(bool on);

// A failure the scanner cannot go on from: one line on standard error, then exit status 2.
[[noreturn]] void nedLexerFatalError(const char* msg);

int nedyylex();

#endif
