@echo off
rem Lists the notes of the folder given (or the current one).
dir /b "%~1*.note"
