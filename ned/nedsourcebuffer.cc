/*
 * Holds source text and answers questions about it by line and column. Loading normalises the line
 * ends and builds an index of line starts, on which the lookups rely, so it has to come first.
 * Regions are turned into offsets to cut out text, while the comment functions classify whole
 * lines to decide which element a comment belongs to.
 */
#include "ned/nedsourcebuffer.h"

#include <cctype>
#include <cstdio>

namespace {

// Columns count from 0 with tab stops every 8: a tab at column 3 leads to 8, one at column 8 to
// 16.
int nextColumn(int column, char c)
{
    return c == '\t' ? (column / 8 + 1) * 8 : column + 1;
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Reads the whole file; the length is what was actually read, whatever the file system says.
bool readWholeFile(const char* fileName, std::string& out)
{
    FILE* f = fopen(fileName, "rb");
    if (!f)
        return false;
    char chunk[8192];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0)
        out.append(chunk, n);
    // fread gives 0 both at the end and on failure; ferror tells them apart, so a partial read is
    // not accepted.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

} // namespace

bool NEDSourceBuffer::loadFile(const char* fileName)
{
    if (loaded || !fileName)
        return false;
    std::string content;
    if (!readWholeFile(fileName, content))
        return false;
    // The buffer changes only after a complete read, so a failed load leaves it unloaded and
    // another can be tried.
    text.swap(content);
    buildLineIndex();
    return true;
}

bool NEDSourceBuffer::loadText(const char* source)
{
    if (loaded || !source)
        return false;
    text = source;
    buildLineIndex();
    return true;
}

// "a\r\nb\rc" becomes "a\nb\nc\n". The newline added at the end means that even empty text has one
// line.
void NEDSourceBuffer::buildLineIndex()
{
    // CR LF becomes LF, a lone CR becomes LF.
    std::string normalised;
    normalised.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c != '\r')
            normalised += c;
        else if (i + 1 >= text.size() || text[i + 1] != '\n')
            normalised += '\n';
    }
    if (normalised.empty() || normalised.back() != '\n')
        normalised += '\n';
    text.swap(normalised);

    // Entry 0 is padding so that line numbers index directly, and the last entry is the end of the
    // text. For "a\nb\n" the index is 0, 0, 2, 4 and lineCount is 2, so lineStart[lineCount + 1]
    // is valid and serves as an end offset.
    lineStart.assign(2, 0);
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n')
            lineStart.push_back(i + 1);
    lineCount = static_cast<int>(lineStart.size()) - 2;
    loaded = true;
}

size_t NEDSourceBuffer::offsetAt(int line, int column) const
{
    if (line < 1)
        return 0;
    if (line > lineCount)
        return text.size();
    size_t p = lineStart[line];
    int col = 0;
    while (col < column && p < text.size()) {
        char c = text[p++];
        if (c == '\n') {
            // Past the end of the line: go on in the next one with the columns still to go.
            column -= col;
            col = 0;
        }
        else {
            col = nextColumn(col, c);
        }
    }
    return p;
}

std::string NEDSourceBuffer::textOf(const NEDSourceRegion& region) const
{
    if (region.first_line == 0 || region.last_line == 0)
        return std::string();
    size_t from = offsetAt(region.first_line, region.first_column);
    // The last column is exclusive: columns 0 to 3 of one line give three characters.
    size_t to = offsetAt(region.last_line, region.last_column);
    if (to <= from)
        return std::string();
    return text.substr(from, to - from);
}

size_t NEDSourceBuffer::firstNonBlankOffset(int line) const
{
    size_t p = lineStart[line];
    while (p < text.size() && isSpaceOrTab(text[p]))
        p++;
    return p;
}

NEDSourceBuffer::LineKind NEDSourceBuffer::lineKind(int line) const
{
    size_t p = firstNonBlankOffset(line);
    if (p >= text.size() || text[p] == '\n')
        return BLANK_LINE;
    // Only a line that starts with the comment counts; code followed by a comment is a code line.
    if (text.compare(p, 2, "//") == 0)
        return COMMENT_LINE;
    return CODE_LINE;
}

int NEDSourceBuffer::indentation(int line) const
{
    int col = 0;
    for (size_t p = lineStart[line]; p < text.size() && isSpaceOrTab(text[p]); p++)
        col = nextColumn(col, text[p]);
    return col;
}

// Climbs over adjoining comment lines indented no deeper than the given line, and returns the line
// itself if there are none. A deeper comment ends the climb, so commentAfter leaves it with the
// preceding element.
int NEDSourceBuffer::firstCommentLineAbove(int line) const
{
    int indent = indentation(line);
    int top = line;
    while (top > 1 && lineKind(top - 1) == COMMENT_LINE && indentation(top - 1) <= indent)
        top--;
    return top;
}

// Drops code but keeps white space, so line structure survives: "a; // x\n" gives " // x\n".
std::string NEDSourceBuffer::keepCommentsOnly(size_t from, size_t to) const
{
    std::string result;
    bool inComment = false;
    for (size_t i = from; i < to && i < text.size(); i++) {
        char c = text[i];
        if (!inComment && c == '/' && i + 1 < to && text[i + 1] == '/')
            inComment = true;
        if (inComment) {
            result += c;
            if (c == '\n')
                inComment = false;
        }
        else if (isspace(static_cast<unsigned char>(c))) {
            result += c;
        }
    }
    return result;
}

std::string NEDSourceBuffer::fileComment() const
{
    int lastBlank = 0;
    for (int line = 1; line <= lineCount; line++) {
        LineKind kind = lineKind(line);
        if (kind == BLANK_LINE)
            lastBlank = line;
        else if (kind == CODE_LINE)
            return lastBlank == 0 ? std::string() : keepCommentsOnly(0, lineStart[lastBlank + 1]);
    }
    return keepCommentsOnly(0, text.size());
}

std::string NEDSourceBuffer::commentAbove(const NEDSourceRegion& region) const
{
    int line = region.first_line;
    if (line < 1 || line > lineCount)
        return std::string();
    size_t lineBegin = lineStart[line];
    size_t start = offsetAt(line, region.first_column);
    // If something else precedes the region on its line, the comment above is not credited to this
    // region.
    for (size_t p = lineBegin; p < start; p++)
        if (!isSpaceOrTab(text[p]))
            return std::string();
    return keepCommentsOnly(lineStart[firstCommentLineAbove(line)], lineBegin);
}

std::string NEDSourceBuffer::commentAfter(const NEDSourceRegion& region) const
{
    int line = region.last_line;
    if (line < 1 || line > lineCount)
        return std::string();
    size_t start = offsetAt(line, region.last_column);
    // Separators may stand between the element and its comment, but any other code there means the
    // comment is not this element's.
    size_t p = start;
    while (p < text.size() && (isSpaceOrTab(text[p]) || text[p] == ',' || text[p] == ':' || text[p] == ';'))
        p++;
    if (p < text.size() && text[p] != '\n' && text.compare(p, 2, "//") != 0)
        return std::string();

    int endLine = lineCount + 1;
    if (line < lineCount) {
        // Comment and blank lines below go with this element, except the comment lines that
        // stand directly above the next code line as its banner.
        int next = line + 1;
        while (next < lineCount && lineKind(next) != CODE_LINE)
            next++;
        endLine = firstCommentLineAbove(next);
    }
    return keepCommentsOnly(start, lineStart[endLine]);
}
