# The expression of evalexpr.qor, computed in a loop of 100,000.
y = 0
for i from 0 to 99999
  y = i * 0.5 + sqrt (i)
endfor
writeInfoLine: "eval done: y = ", y
