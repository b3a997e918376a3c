"""Prints a DBF file as read by dbfread, the encoding taken from its language
driver byte: "LDID", "FIELDS" and one "ROW" line per record, tab-separated."""
import sys

from dbfread import DBF

path = sys.argv[1]
with open(path, 'rb') as f:
    header = f.read(32)
table = DBF(path, load=True)
print('LDID\t%d\t%s' % (header[29], table.encoding))
print('FIELDS\t' + '\t'.join('%s:%s%d' % (f.name, f.type, f.length) for f in table.fields))
for record in table.records:
    print('ROW\t' + '\t'.join('None' if v is None else str(v) for v in record.values()))
