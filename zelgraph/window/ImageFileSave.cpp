/*
 * Settles which kind of file a save writes, tests whether it can be written, prints the PDF kind
 * and words the failures. The checks and the PDF printing share one convention: an empty string
 * means success, any other text is the reason. That reason goes unchanged into the failure
 * sentence, which is posted to the user as an error prompt. PDF printing runs the folder check
 * itself before it opens a printer.
 */
#include "zelgraph/window/ImageFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPrinter>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "base/drawing/PrintSetup.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/WideFormat.h"
#include "zelgraph/display/UserPromptLater.h"
#include "zelgraph/draw/PrintSetup.h"
#include "zelgraph/window/PrintTexts.h"

namespace qor {

namespace {

// Takes the part after the last dot in lower case, so "run.1.PNG" gives "png"; a name without a
// dot gives an empty suffix.
QString Suffix(const std::wstring& fileName)
{
    return QFileInfo(QString::fromStdWString(fileName)).suffix().toLower();
}

} // namespace

ImageFileKind GetImageFileKind(const std::wstring& fileName, int option)
{
    // The extension is tested before the option: "plot.pdf" with option 0 is still a PDF, while
    // "plot.png" with option 0 becomes a metafile.
    const QString suffix = Suffix(fileName);
    if (suffix == QLatin1String("emf"))
        return ImageFileKind::Metafile;
    if (suffix == QLatin1String("pdf"))
        return ImageFileKind::Pdf;
    return option == 0 ? ImageFileKind::Metafile : ImageFileKind::Raster;
}

std::wstring CheckImageFileFolder(const std::wstring& fileName)
{
    const QFileInfo file(QString::fromStdWString(fileName));
    // A name that ends in a slash has a folder but no file part and stops here.
    if (file.fileName().isEmpty())
        return L"the name has no file name";
    if (!file.absoluteDir().exists())
        return L"the folder does not exist";
    if (file.isDir())
        return L"a folder has that name";
    // The writers truncate the file they write; one that another program or item holds
    // locked keeps its bytes (OpenUnlessHeld, opened without truncating).
    const int fd = OpenUnlessHeld(ToFileSystemPath(fileName), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The descriptor served only as a probe. When the open fails, EWOULDBLOCK alone counts as a
    // refusal; other errors leave the result empty.
    if (fd >= 0)
        ::close(fd);
    else if (errno == EWOULDBLOCK)
        return L"another program or item holds the file locked";
    return {};
}

std::wstring CheckRasterFormat(const std::wstring& fileName)
{
    const QString suffix = Suffix(fileName);
    if (suffix.isEmpty())
        return L"the name has no extension that names an image format";
    // GIF and PNG have writers of their own; "jpg" is the JPEG writer's.
    if (suffix == QLatin1String("gif") || suffix == QLatin1String("png") || suffix == QLatin1String("jpg")
        || QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
        return {};
    return FormatW(L"no image format has the extension \"%s\"", suffix.toStdWString().c_str());
}

std::wstring PrintToPdfFile(const std::wstring& fileName, const std::function<bool(QPrinter&)>& print)
{
    if (std::wstring reason = CheckImageFileFolder(fileName); !reason.empty())
        return reason;
    // Works on a copy, so the file name put in as the printer's name does not reach the shared
    // print setup.
    SPrintSetup setup = CopyPrintSetup();
    setup.printerName = fileName;
    const QString name = QString::fromStdWString(fileName);
    bool printed = false;
    {
        std::unique_ptr<QPrinter> printer = CreatePrinterDC(setup);
        if (!printer)
            return L"the PDF printer cannot be opened";
        printer->setDocName(QString::fromWCharArray(kPrintDocumentName));
        printed = print(*printer);
    } // the document ends with the printer
    // Judged after the printer is gone, since its end finishes the document; removing the file
    // earlier could leave one behind.
    if (!printed) {
        QFile::remove(name);
        return L"the picture is empty";
    }
    const QFileInfo written(name);
    if (!written.exists() || written.size() == 0)
        return L"the PDF printer could not write the file";
    return {};
}

std::wstring FormatSaveFailure(const std::wstring& fileName, const std::wstring& reason)
{
    // Reasons are fragments without a capital or full stop because they land mid-sentence: Could
    // not save "a.png": the folder does not exist.
    return FormatW(L"Could not save \"%s\": %s.", fileName.c_str(), reason.c_str());
}

void ReportSaveFailure(QObject* window, const std::wstring& fileName, const std::wstring& reason)
{
    PostUserPromptLater(window,
        PromptRequest { FormatSaveFailure(fileName, reason), L"", PromptButtons::Ok, PromptIcon::Error });
}

} // namespace qor
