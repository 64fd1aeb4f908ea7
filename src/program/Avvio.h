#pragma once
// The start-up procedure. It shows the main window and clears what stopped runs
// left in the archives, so it sits with the composition above every window.
namespace JOL2000_Main {

// Puts right what a crash left, connects the reference database and shows the main window.
void Main();
// What a crash left, put right at start before anything reads it (Main runs it):
// the reference database's interrupted write, the working files of stopped merges
// and imports, claims of programs that died.
void pulisciAvvio();

} // namespace JOL2000_Main
