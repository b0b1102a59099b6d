# The conditions of conditions.qor: if / elsif / else on numbers, then if on texts, in a loop
# of 100,000.
n = 0
for i from 0 to 99999
  m = i mod 3
  if m = 0
    kind$ = "zero"
  elsif m = 1
    kind$ = "one"
  else
    kind$ = "two"
  endif
  if kind$ = "two"
    n = n + 1
  endif
endfor
writeInfoLine: "conditions done: n = ", n
