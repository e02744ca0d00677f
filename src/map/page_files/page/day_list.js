// The list beside the map: the pictures in card order under a heading for
// each day (the local day where they were taken), each row its local time,
// its name and its city where that is known. Gives the rows, one per
// picture, in the pictures' order.
window.GpscardDayList = function (list, pictures, format, texts, select) {
  'use strict';
  function make(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined && text !== null) e.textContent = text;
    return e;
  }
  var fragment = document.createDocumentFragment();
  var day = null, rowsOfDay = null;
  var rows = pictures.map(function (p, i) {
    var key = format.dayOf(p);
    if (rowsOfDay === null || key !== day) {
      day = key;
      var group = make('li', 'day');
      group.appendChild(make('h3', 'day-title', key ? format.dayTitle(key) : texts.noDate));
      rowsOfDay = make('ol', 'day-pictures');
      group.appendChild(rowsOfDay);
      fragment.appendChild(group);
    }
    var placed = typeof p.lat === 'number';
    var row = make('li', placed ? 'picture' : 'picture unplaced');
    row.appendChild(make('span', 'when', format.rowClock(p)));
    row.appendChild(make('span', 'name', p.name));
    if (!placed) row.appendChild(make('span', 'where', ' (' + texts.noPlace + ')'));
    else if (typeof p.city === 'string') row.appendChild(make('span', 'city', ' · ' + p.city));
    row.addEventListener('click', function () { select(i); });
    rowsOfDay.appendChild(row);
    return row;
  });
  list.appendChild(fragment);
  return rows;
};
