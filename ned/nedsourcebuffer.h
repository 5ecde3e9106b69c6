// NEDSourceBuffer: the whole text of one NED source, line ends normalised to "\n" and indexed by
// line, so that the parser can fetch the text of any token region and find the comments around
// an element (the file's leading comment, the banner comment above, the comment after). It counts
// lines and columns exactly as the NED lexer does. All texts are returned as owned copies.
#ifndef ZRX_NED_NEDSOURCEBUFFER_H
#define ZRX_NED_NEDSOURCEBUFFER_H

#include <cstddef>
#include <string>
#include <vector>

// A stretch of source text: lines count from 1, columns from 0, a tab advancing to the next
// multiple of 8; the last position is just after the text. A region whose first or last line is 0
// denotes nothing. The field names are those the grammar's location tracking expects.
struct NEDSourceRegion {
    int first_line = 0;
    int first_column = 0;
    int last_line = 0;
    int last_column = 0;
};

class NEDSourceBuffer {
    std::string text;
    int lineCount = 0;
    // Entry k is the offset where line k starts; entry lineCount + 1 is the end of the text.
    std::vector<size_t> lineStart;
    bool loaded = false;

    enum LineKind { BLANK_LINE, COMMENT_LINE, CODE_LINE };

    void buildLineIndex();
    size_t offsetAt(int line, int column) const;
    size_t firstNonBlankOffset(int line) const;
    LineKind lineKind(int line) const;
    int indentation(int line) const;
    int firstCommentLineAbove(int line) const;
    std::string keepCommentsOnly(size_t from, size_t to) const;

public:
    // Both fail when a text is already loaded; loadFile also when the file cannot be read.
    bool loadFile(const char* fileName);
    bool loadText(const char* source);

    int getLineCount() const { return lineCount; }
    std::string textOf(const NEDSourceRegion& region) const;
    std::string fullText() const { return text; }

    // The comment lines at the top of the file that a blank line separates from the first code.
    std::string fileComment() const;
    // The comment lines directly above the region's first line (banner comment).
    std::string commentAbove(const NEDSourceRegion& region) const;
    // The comment after the region's end, with the comment lines below it that belong to it.
    std::string commentAfter(const NEDSourceRegion& region) const;
};

#endif
