// Markers drawn as the pictures' own thumbnails, and clusters as the
// thumbnail of their first picture with the count on it. Built as elements
// (never markup), so a name from the card stays text.
window.GpscardThumbs = function (pictures) {
  'use strict';
  var SIZE = 48;
  function hasThumb(p) { return typeof p.thumb === 'string' && p.thumb.indexOf('thumbs/') === 0; }
  function picture(p, className) {
    var frame = document.createElement('div');
    frame.className = className;
    if (hasThumb(p)) {
      var img = document.createElement('img');
      img.src = p.thumb;
      img.alt = '';
      img.draggable = false;
      frame.appendChild(img);
    } else {
      frame.classList.add('no-thumb');
    }
    return frame;
  }
  function markerIcon(p) {
    var frame = picture(p, 'thumb-marker');
    frame.title = p.name;
    return L.divIcon({
      html: frame, className: 'thumb-icon', iconSize: [SIZE, SIZE], iconAnchor: [SIZE / 2, SIZE / 2]
    });
  }
  function clusterIcon(cluster) {
    var children = cluster.getAllChildMarkers();
    var first = children.reduce(function (a, b) { return a.pictureIndex < b.pictureIndex ? a : b; });
    var frame = picture(pictures[first.pictureIndex], 'thumb-marker thumb-cluster');
    var count = document.createElement('span');
    count.className = 'thumb-count';
    count.textContent = String(cluster.getChildCount());
    frame.appendChild(count);
    return L.divIcon({
      html: frame, className: 'thumb-icon', iconSize: [SIZE + 8, SIZE + 8],
      iconAnchor: [(SIZE + 8) / 2, (SIZE + 8) / 2]
    });
  }
  return { markerIcon: markerIcon, clusterIcon: clusterIcon };
};
