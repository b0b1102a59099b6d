/*
 * Checks the bytes of multipart/form-data bodies built from text fields and files. A test fills
 * the form's lists, calls BuildBody and compares the result with text assembled around the form's
 * boundary. Building can replace that boundary when a part contains it, so the boundary belonging
 * to a body is the one read after the build. File parts are read from scratch files that are
 * removed when their test ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "ipc/http/MultipartFormData.h"

namespace qor {
namespace {

class ScratchFile {
public:
    ScratchFile(const std::string& name, const std::string& bytes)
        : m_path(std::string(::testing::TempDir()) + name)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a form reads it. Binary mode keeps CR and LF as given.
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~ScratchFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

TEST(MultipartFormDataTest, OneFieldGivesTheExactBody)
{
    CMultipartFormData form;
    form.m_fields.emplace_back("a", "1");
    const std::string& b = form.GetBoundary();
    EXPECT_EQ(form.BuildBody(),
        "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b + "--\r\n");
}

TEST(MultipartFormDataTest, EmptyFormIsTheClosingDelimiterAlone)
{
    CMultipartFormData form;
    EXPECT_EQ(form.BuildBody(), "\r\n--" + form.GetBoundary() + "--\r\n");
}

TEST(MultipartFormDataTest, FilePartsCarryNameTypeAndBytes)
{
    // The explicit length is needed because the first byte is zero.
    const std::string bytes("\0\x01\xff\r\n", 5);
    ScratchFile photo("mp_photo.JPG", bytes);
    ScratchFile empty("mp_empty", "");
    CMultipartFormData form;
    form.m_files.emplace_back("pic", photo.Path());
    form.m_files.emplace_back("e", empty.Path());
    const std::string& b = form.GetBoundary();
    EXPECT_EQ(form.BuildBody(),
        "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"mp_photo.JPG\"\r\n"
            + "Content-Type: image/jpeg\r\n\r\n" + bytes + "\r\n--" + b
            + "\r\nContent-Disposition: form-data; name=\"e\"; filename=\"mp_empty\"\r\n"
            + "Content-Type: application/octet-stream\r\n\r\n\r\n--" + b + "--\r\n");
}

TEST(MultipartFormDataTest, ContentTypesByExtension)
{
    struct Case {
        const char* path;
        const char* name;
        const char* type;
    };
    // Both kinds of slash end the folder part, and the extension is matched without regard to
    // case. An extension outside the known ones, here png, gets the general binary type, as does a
    // name without one; the dot in the folder x.d does not count.
    for (const Case& c : {
             Case { "C:\\data\\photo.JPG", "photo.JPG", "image/jpeg" },
             Case { "/x/y.jpeg", "y.jpeg", "image/jpeg" },
             Case { "a.TxT", "a.TxT", "text/plain" },
             Case { "dir/run.log", "run.log", "text/plain" },
             Case { "pic.png", "pic.png", "application/octet-stream" },
             Case { "/x.d/noext", "noext", "application/octet-stream" },
         }) {
        std::string name, type;
        GetUploadContentType(c.path, name, type);
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(type, c.type) << c.path;
    }
}

TEST(MultipartFormDataTest, BoundariesAreRandomAndWellFormed)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string b = CMultipartFormData::MakeBoundary();
        // 20 characters of fixed prefix and 16 random letters or digits.
        ASSERT_EQ(b.size(), 36u);
        EXPECT_EQ(b.rfind("----CppRestSdkClient", 0), 0u);
        EXPECT_EQ(b.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 20),
            std::string::npos);
        seen.insert(b);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(MultipartFormDataTest, BoundaryNeverOccursInAPart)
{
    CMultipartFormData form;
    // A copy, not a reference, because BuildBody is expected to replace the form's boundary.
    const std::string clash = form.GetBoundary();
    form.m_fields.emplace_back("v", "before " + clash + " after");
    form.BuildBody();
    EXPECT_NE(form.GetBoundary(), clash);
    // "before " has 7 characters, so the first match is the one inside the value and no delimiter
    // ahead of it uses the old boundary.
    EXPECT_EQ(form.GetBody().find(clash), form.GetBody().find("before ") + 7);
}

TEST(MultipartFormDataTest, QuotesAndLineBreaksInNamesAreEncoded)
{
    EXPECT_EQ(EncodeDispositionName("a\"b\r\nc"), "a%22b%0D%0Ac");
    CMultipartFormData form;
    // Left as it is, the quote would close the name and the rest would read as a filename
    // parameter.
    form.m_fields.emplace_back("x\"; filename=\"evil", "v");
    EXPECT_NE(form.BuildBody().find("name=\"x%22; filename=%22evil\"\r\n"), std::string::npos);
}

TEST(MultipartFormDataTest, AMissingFileFailsTheBody)
{
    CMultipartFormData form;
    form.m_files.emplace_back("f", std::string(::testing::TempDir()) + "mp_not_there");
    EXPECT_THROW(form.BuildBody(), std::runtime_error);
}

} // namespace
} // namespace qor
