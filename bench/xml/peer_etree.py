# The peer of build.qor: Python's xml.etree builds the same 100,000 elements with their key
# attributes, finds the first key between 50000 and 50010 and sorts the elements by key.
import time, xml.etree.ElementTree as ET
t=time.time()
root=ET.Element('items')
for i in range(100000):
    e=ET.SubElement(root,'item'); e.set('key',str((i*7919)%100003))
found=next(e for e in root if 50000<float(e.get('key'))<50010)
root[:]=sorted(root,key=lambda e:e.get('key'))
print('python etree: %.3f s'%(time.time()-t))
