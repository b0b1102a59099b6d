# Start-up and shut-down of Praat's script interpreter: one line written, nothing else.
writeInfoLine: "done"
