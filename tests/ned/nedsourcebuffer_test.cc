// NEDSourceBuffer: loading, line-end normalisation, region texts with tabs, and the comment
// queries (file comment, banner comment above, comment after).
#include <gtest/gtest.h>

#include <string>

#include "ned/nedsourcebuffer.h"

namespace {

// Loads short literal texts into NEDSourceBuffer objects and compares what the text and comment
// queries return, byte for byte. region() and at() make the position arguments: lines count from
// 1, columns from 0, and the last column is exclusive. Positions refer to the normalised text, in
// which every line ends in a single newline, so expected strings contain that newline even where
// the input lacked it. Each test builds its own buffers, because a buffer that has been loaded
// refuses another load.
NEDSourceRegion region(int firstLine, int firstColumn, int lastLine, int lastColumn)
{
    NEDSourceRegion r;
    r.first_line = firstLine;
    r.first_column = firstColumn;
    r.last_line = lastLine;
    r.last_column = lastColumn;
    return r;
}

// A region that starts and ends at one position.
NEDSourceRegion at(int line, int column)
{
    return region(line, column, line, column);
}

TEST(NEDSourceBufferLoad, LoadsOnlyOnce)
{
    // The refused loads must also leave the first text alone, which is why the content is compared
    // at the end. /proc/version is a readable file, so the false from loadFile comes from the
    // earlier load and not from a failed read.
    NEDSourceBuffer buffer;
    EXPECT_TRUE(buffer.loadText("a"));
    EXPECT_FALSE(buffer.loadText("b"));
    EXPECT_FALSE(buffer.loadFile("/proc/version"));
    EXPECT_EQ(buffer.fullText(), "a\n");
}

TEST(NEDSourceBufferLoad, FileThatCannotBeRead)
{
    NEDSourceBuffer missing;
    EXPECT_FALSE(missing.loadFile("/nonexistent/dir/x.ned"));
    // On Linux a directory can be opened for reading and only the read itself fails, so a check of
    // the open call alone would not be enough to get false here.
    NEDSourceBuffer directory;
    EXPECT_FALSE(directory.loadFile("/"));
    NEDSourceBuffer none;
    EXPECT_FALSE(none.loadText(nullptr));
}

// The file system reports size 0 for this file, yet it has content.
TEST(NEDSourceBufferLoad, FileUsesTheBytesActuallyRead)
{
    NEDSourceBuffer buffer;
    ASSERT_TRUE(buffer.loadFile("/proc/version"));
    // Only the first six characters are compared, since the rest of the text depends on the
    // running kernel.
    EXPECT_EQ(buffer.fullText().compare(0, 6, "Linux "), 0) << buffer.fullText();
}

TEST(NEDSourceBufferLoad, LineEndsAreNormalised)
{
    struct Case {
        const char* input;
        const char* text;
        int lines;
    };
    // A carriage return followed by a newline is one line end, while a lone one is a line end by
    // itself. So "a\r\n\rb" gives "a", an empty line and "b", three lines, and "\r\r\n" gives two
    // empty ones. A last line without an end gets one, which turns the empty text into a single
    // empty line.
    const Case cases[] = {
        {"a\nb\n", "a\nb\n", 2}, {"a\r\nb\r\n", "a\nb\n", 2}, {"a\rb\r", "a\nb\n", 2},
        {"a\nb", "a\nb\n", 2},   {"a\r\n\rb", "a\n\nb\n", 3}, {"", "\n", 1},
        {"\r\r\n", "\n\n", 2},
    };
    for (const Case& c : cases) {
        NEDSourceBuffer buffer;
        ASSERT_TRUE(buffer.loadText(c.input));
        // PrintToString shows the control characters as escapes, so a failure message tells which
        // line ends were in the input.
        EXPECT_EQ(buffer.fullText(), c.text) << testing::PrintToString(c.input);
        EXPECT_EQ(buffer.getLineCount(), c.lines) << testing::PrintToString(c.input);
    }
}

TEST(NEDSourceBufferText, RegionsCountTabsToMultiplesOfEight)
{
    NEDSourceBuffer buffer;
    ASSERT_TRUE(buffer.loadText("first line\nab\tcd\n\tgates: in: x;\nlast"));
    EXPECT_EQ(buffer.textOf(region(1, 0, 1, 5)), "first");
    EXPECT_EQ(buffer.textOf(region(2, 8, 2, 10)), "cd");
    EXPECT_EQ(buffer.textOf(region(3, 8, 3, 14)), "gates:");
    EXPECT_EQ(buffer.textOf(region(1, 6, 2, 2)), "line\nab");
    // The text has four lines. Column 0 of the line after the last one is a valid end, and the
    // only way here to include the newline that was added to "last".
    EXPECT_EQ(buffer.textOf(region(4, 0, 5, 0)), "last\n");
    // A column inside a tab stops right after it.
    EXPECT_EQ(buffer.textOf(region(2, 3, 2, 10)), "cd");
}

TEST(NEDSourceBufferText, SameRegionsWhateverTheLineEnds)
{
    const char* variants[] = {"x\n  y = 1;\n", "x\r\n  y = 1;\r\n", "x\r  y = 1;\r"};
    for (const char* text : variants) {
        NEDSourceBuffer buffer;
        ASSERT_TRUE(buffer.loadText(text));
        // The region ends at column 7, exclusive, which leaves the semicolon out. The same numbers
        // must work for all three variants, or positions would depend on the platform a file was
        // written on.
        EXPECT_EQ(buffer.textOf(region(2, 2, 2, 7)), "y = 1") << testing::PrintToString(text);
    }
}

TEST(NEDSourceBufferText, EmptyAndOutOfRangeRegions)
{
    NEDSourceBuffer buffer;
    ASSERT_TRUE(buffer.loadText("ab\ncd\n"));
    EXPECT_EQ(buffer.textOf(region(0, 0, 1, 2)), "");
    EXPECT_EQ(buffer.textOf(region(1, 0, 0, 0)), "");
    EXPECT_EQ(buffer.textOf(region(2, 1, 1, 0)), "");
    EXPECT_EQ(buffer.textOf(region(2, 0, 9, 0)), "cd\n");
    // A column past the end of a line goes on in the next line.
    EXPECT_EQ(buffer.textOf(region(1, 3, 2, 2)), "d");
}

TEST(NEDSourceBufferText, TextsAreIndependentCopies)
{
    NEDSourceBuffer buffer;
    ASSERT_TRUE(buffer.loadText("alpha beta\n"));
    // Both results are alive within one expression. If textOf returned a view of one shared
    // scratch area, the second call would overwrite the first and the two halves would come out
    // alike.
    std::string joined = buffer.textOf(region(1, 0, 1, 5)) + "+" + buffer.textOf(region(1, 6, 1, 10));
    EXPECT_EQ(joined, "alpha+beta");
    EXPECT_EQ(buffer.textOf(region(1, 0, 1, 10)), "alpha beta");
}

TEST(NEDSourceBufferComments, FileComment)
{
    struct Case {
        const char* text;
        const char* comment;
    };
    // The file comment reaches up to the last blank line before the first code. A comment that
    // touches the code is left out, as it belongs to that code: "// a", blank, "// b", "simple A"
    // gives only "// a" and the blank line. Without any code the whole text counts, and a text
    // that starts with code has no file comment.
    const Case cases[] = {
        {"// one\n// two\n\nsimple A\n", "// one\n// two\n\n"},
        {"// one\n// two\nsimple A\n", ""},
        {"// a\n\n// b\n\nsimple A\n", "// a\n\n// b\n\n"},
        {"// a\n\n// b\nsimple A\n", "// a\n\n"},
        {"// only\n  // comments\n", "// only\n  // comments\n"},
        {"simple A\n// later\n\n", ""},
        {"\n\n", "\n\n"},
    };
    for (const Case& c : cases) {
        NEDSourceBuffer buffer;
        ASSERT_TRUE(buffer.loadText(c.text));
        EXPECT_EQ(buffer.fileComment(), c.comment) << testing::PrintToString(c.text);
    }
}

TEST(NEDSourceBufferComments, CommentAboveStopsAtBlankLinesAndDeeperIndentation)
{
    NEDSourceBuffer buffer;
    ASSERT_TRUE(buffer.loadText("// far\n"
                                "// away\n"
                                "\n"
                                "  // banner\n"
                                "  simple A;\n"
                                "      // deeper\n"
                                "  simple B;\n"
                                "// outer\n"
                                "\t// tabbed\n"
                                "\tsimple C; simple D;\n"));
    EXPECT_EQ(buffer.commentAbove(at(5, 2)), "  // banner\n");
    EXPECT_EQ(buffer.commentAbove(at(7, 2)), "");
    EXPECT_EQ(buffer.commentAbove(at(10, 8)), "// outer\n\t// tabbed\n");
    // Code before the region on its line: no banner.
    EXPECT_EQ(buffer.commentAbove(at(10, 18)), "");
    // Nothing stands above the first line, so the upward search must end at once.
    EXPECT_EQ(buffer.commentAbove(at(1, 0)), "");
}

TEST(NEDSourceBufferComments, CommentAfterTakesDeeperCommentLines)
{
    NEDSourceBuffer buffer;
    ASSERT_TRUE(buffer.loadText("parameters:\n"
                                "    a, // about a\n"
                                "         // more about a\n"
                                "    b; // about b\n"
                                "    // banner of c\n"
                                "    c;\n"));
    EXPECT_EQ(buffer.commentAfter(at(2, 5)), " // about a\n         // more about a\n");
    EXPECT_EQ(buffer.commentAfter(at(4, 5)), " // about b\n");
    EXPECT_EQ(buffer.commentAbove(at(6, 4)), "    // banner of c\n");
}

TEST(NEDSourceBufferComments, CommentAfterKeepsCommentsBeforeABlankLine)
{
    NEDSourceBuffer buffer;
    ASSERT_TRUE(buffer.loadText("x;\n"
                                "// stays with x\n"
                                "\n"
                                "y;\n"));
    EXPECT_EQ(buffer.commentAfter(at(1, 1)), "\n// stays with x\n\n");
}

TEST(NEDSourceBufferComments, CommentAfterNeedsTheEndOfTheLine)
{
    NEDSourceBuffer buffer;
    ASSERT_TRUE(buffer.loadText("a, b;  // c\nd :;\n"));
    // After the comma at column 1 comes "b", which is code, so the comment at the end of the line
    // is not given to "a".
    EXPECT_EQ(buffer.commentAfter(at(1, 1)), "");
    EXPECT_EQ(buffer.commentAfter(at(1, 4)), "  // c\n");
    // The colon and the semicolon are dropped from the result, while the blank before them and the
    // line end remain.
    EXPECT_EQ(buffer.commentAfter(at(2, 1)), " \n");
    EXPECT_EQ(buffer.commentAfter(region(0, 0, 0, 0)), "");
}

TEST(NEDSourceBufferComments, LastLineOfTheText)
{
    NEDSourceBuffer trailingLine;
    ASSERT_TRUE(trailingLine.loadText("x;\n\n// last line\n"));
    // The blank line ends the search, so the comment on the last line is not taken although no
    // code follows it.
    EXPECT_EQ(trailingLine.commentAfter(at(1, 1)), "\n\n");

    NEDSourceBuffer endOfLastLine;
    ASSERT_TRUE(endOfLastLine.loadText("y;\nx; // on the last line"));
    EXPECT_EQ(endOfLastLine.commentAfter(at(2, 1)), " // on the last line\n");
}

TEST(NEDSourceBufferComments, BytesAbove127)
{
    NEDSourceBuffer buffer;
    // These bytes are negative where char is signed, and the character tests of the C library are
    // undefined for such values. The byte \xa0 is a space in some single-byte encodings, but here
    // it has to count as code.
    ASSERT_TRUE(buffer.loadText("// caf\xc3\xa9 \xff\n\nx; \xc3\xa9 // \xe2\x82\xac\nz;\xa0\n"));
    EXPECT_EQ(buffer.fileComment(), "// caf\xc3\xa9 \xff\n\n");
    EXPECT_EQ(buffer.commentAfter(at(3, 1)), "");
    // Columns count bytes: the two-byte character fills columns 3 and 4, so the region ends at 5.
    // From column 1 the same character is code in the way, which gives the empty result above.
    EXPECT_EQ(buffer.commentAfter(at(3, 5)), " // \xe2\x82\xac\n");
    EXPECT_EQ(buffer.commentAfter(at(4, 1)), "");
}

} // namespace
