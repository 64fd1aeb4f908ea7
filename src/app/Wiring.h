#pragma once
// Connects the main window's buttons to the windows of the other folders.
void wireWindows();
