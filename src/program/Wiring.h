#pragma once
// Connects the main window's buttons to the windows of the other folders,
// and those windows to the main window.
void wireWindows();
