#pragma once
// Waits on the program's own events rather than on the clock, so a loaded machine only makes them longer.

// Processes events until the application's network manager holds no request any more: every answer has
// been handed to whoever asked, living or gone. False when the bound passes first.
bool waitForNetworkIdle(int timeoutMs = 20000);
