# Qt sources of the program (library app_gui, linked into NorviOscillograph and the GUI tests).
set(APP_GUI_SOURCES
)
