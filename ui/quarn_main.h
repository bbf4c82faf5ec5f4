#pragma once
// The main window: the date and the Erisian time, refreshed once a second.
