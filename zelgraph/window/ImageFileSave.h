// Image files of graphs and displays: the kind of file a save writes, chosen by the image
// option and the file's extension, the checks that tell why a file cannot be written, pages
// printed into a PDF file, and the report of a save that wrote nothing.
//
// GUI thread.
#pragma once

#include <functional>
#include <string>

class QObject;
class QPrinter;

namespace qor {

enum class ImageFileKind {
    Metafile, // the picture's records as an enhanced metafile
    Raster, // an image in the format the extension names
    Pdf, // a printed page, as the print setup lays it out, in a PDF file
};

// ".emf" names a metafile and ".pdf" a printed page whatever the option (case ignored); any
// other name follows the option: 0 a metafile, any other a raster image.
ImageFileKind GetImageFileKind(const std::wstring& fileName, int option);

// Why no file of that name can be written (its folder does not exist, another program or
// item holds the file locked), or empty.
std::wstring CheckImageFileFolder(const std::wstring& fileName);
// Why no raster image can be written under that name (no image format has its extension),
// or empty.
std::wstring CheckRasterFormat(const std::wstring& fileName);

// Prints one page into a PDF file of that name, on the paper and in the orientation of the
// print setup; print lays out the page and answers false when it has nothing to print. Empty
// when the file was written, else why not.
std::wstring PrintToPdfFile(const std::wstring& fileName, const std::function<bool(QPrinter&)>& print);

// The text of a save that wrote nothing: the file and the reason.
std::wstring FormatSaveFailure(const std::wstring& fileName, const std::wstring& reason);
// Shows that text in a message box once the current event is over; requests to window's
// display wait while it is shown.
void ReportSaveFailure(QObject* window, const std::wstring& fileName, const std::wstring& reason);

} // namespace qor
