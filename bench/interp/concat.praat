# The texts of concat.qor: 1,000 lines of 100 words each, built by concatenation.
total = 0
for j from 0 to 999
  s$ = ""
  for i from 0 to 99
    if s$ = ""
      s$ = "w" + string$ (i)
    else
      s$ = s$ + " w" + string$ (i)
    endif
  endfor
  total = total + length (s$)
endfor
writeInfoLine: "concatenation done: total = ", total
