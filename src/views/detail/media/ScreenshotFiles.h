#pragma once

#include <QString>

class Clipboard;
class FileManager;
struct NoteScreenshot;

// The offset of a screenshot in its recording: "00:12", or "1:02:05" past an hour.
QString screenshotTimeLabel(const NoteScreenshot &screenshot);

// Puts the full image on the clipboard; leaves the clipboard alone and returns false when the
// file can't be read as an image.
bool copyScreenshotImage(Clipboard &clipboard, const NoteScreenshot &screenshot);

void revealScreenshot(FileManager &fileManager, const NoteScreenshot &screenshot);
